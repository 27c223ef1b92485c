// The "%s: " method prefix of log messages, from the compiler's function names.
#include "platform/hx/HXLog.h"

#include <gtest/gtest.h>

namespace {

// Checks how a function name is cut out of the compiler's signature text for log prefixes, and
// that the logging categories share one root.
TEST(LogTest, MethodNameFromPrettyFunction)
{
    // The rows hold what a cut at the first space or bracket would get wrong: spaces inside
    // template arguments, pointer return types, the brackets of operator() itself, and a name with
    // no brackets.
    const struct {
        const char *pretty;
        const char *name;
    } rows[] = {
        {"void JWPrintPanelController::windowDidLoad()", "JWPrintPanelController::windowDidLoad"},
        {"bool JW_PPDWrapper::willChangeOption(const QString&, const QString&, HXPrintInfo*) const",
         "JW_PPDWrapper::willChangeOption"},
        {"static std::shared_ptr<JWPaperSize> JWPaperSize::paperWithPaper(JWTypeRef)", "JWPaperSize::paperWithPaper"},
        {"QList<std::pair<int, int> > HXPrinterWrapper::ranges() const", "HXPrinterWrapper::ranges"},
        {"const char* JWMediaName::unit()", "JWMediaName::unit"},
        {"void {anonymous}::helper(int)", "{anonymous}::helper"},
        {"int main()", "main"},
        {"bool Foo::operator()(int) const", "Foo::operator()"},
        {"plain", "plain"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.pretty);
        EXPECT_EQ(hxMethodName(row.pretty), QByteArray(row.name));
    }
    EXPECT_EQ(hxMethodPrefix("void A::b()"), QByteArray("A::b: "));
}

TEST(LogTest, CategoriesFormOneTree)
{
    EXPECT_STREQ(lcFendrel().categoryName(), "fendrel.printing");
    // The trailing dot matters: a rule for fendrel.printing.* reaches names below that root, but
    // not one that merely begins with the same letters.
    for (const QLoggingCategory *c : {&lcFendrelModel(), &lcFendrelPPD(), &lcFendrelPanel(), &lcFendrelInterface(),
                                      &lcFendrelPlatform(), &lcFendrelDiscovery()})
        EXPECT_TRUE(QByteArray(c->categoryName()).startsWith("fendrel.printing.")) << c->categoryName();
}

} // namespace
