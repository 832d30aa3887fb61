// What may stand in the interpreter's quotes after "cd >": a file name, and nothing that could end
// the quotes, expand a variable or start a further command.
#include "platform/host/command_interpreter.h"

#include <gtest/gtest.h>

namespace {

TEST(InterpreterQuotes, TakeFileNamesAndRefuseWhatCouldActOnTheCommandLine) {
    for (const char* plain : {"D:\\Pfad.lab", "C:\\Program Files\\Varnok\\Pfad.lab", "E:\\M\xc3\xbcnze\\PFAD.LAB",
                              "\\\\server\\share\\Pfad.lab", "D:\\a;b,c=d+e\\Pfad.lab"})
        EXPECT_TRUE(platform::host::fitsInterpreterQuotes(plain)) << plain;
    for (const char* acting : {"D:\\x\" & calc & \"", "D:\\%PATH%\\Pfad.lab", "D:\\!x!\\Pfad.lab", "D:\\a^b", "D:\\a|b",
                               "D:\\a<b", "D:\\a>b", "D:\\(a)", "D:\\a\nb", "D:\\a\rb", "D:\\a\tb", ""})
        EXPECT_FALSE(platform::host::fitsInterpreterQuotes(acting)) << acting;
}

} // namespace
