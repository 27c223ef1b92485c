/*
 * Registers the library's bundle on the first call and looks texts up in it, returning the key
 * itself without a bundle.
 */
#include "VarrowBundle.h"

#include "hx/HXBundle.h"

HXBundle *VarrowBundle()
{
    static HXBundle *bundle = HXBundle::registerBundle(QStringLiteral("com.zelto.print.Varrow"),
                                                       QStringLiteral(":/Varrow"));
    return bundle;
}

QString VarrowLocalizedString(const QString &key)
{
    HXBundle *bundle = VarrowBundle();
    return bundle ? bundle->localizedString(key) : key;
}
