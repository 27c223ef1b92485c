// Reference counting of the library's opaque objects.
#include "JWBase.h"

// Every opaque type derives from JWObject alone, so its address is that of its JWObject part.
void JWRetain(JWTypeRef obj)
{
    if (obj)
        static_cast<const JWObject *>(obj)->retain();
}

void JWRelease(JWTypeRef obj)
{
    if (obj)
        static_cast<const JWObject *>(obj)->release();
}
