/*
 * Pairs one retain at construction with one release at destruction, skipping both for null;
 * copying is deleted, so the two stay balanced.
 */
#include "JWObjectWrapper.h"

std::shared_ptr<JWObjectWrapper> JWObjectWrapper::wrap(JWTypeRef obj)
{
    return std::make_shared<JWObjectWrapper>(obj);
}

JWObjectWrapper::JWObjectWrapper(JWTypeRef obj) : m_object(obj)
{
    if (m_object)
        JWRetain(m_object);
}

JWObjectWrapper::~JWObjectWrapper()
{
    if (m_object)
        JWRelease(m_object);
}
