// Our resource-script compiler: the string tables it reads, the texts it decodes, the scripts
// it refuses, and the program qvrc around it.

#include "platform/rc/StringTableCompiler.h"

#include "support/RunProgram.h"
#include "support/TempDir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace qv::test {
namespace {

using ::testing::HasSubstr;

std::vector<std::pair<unsigned int, std::string>> compile(const std::string &script) {
    StringTableCompiler compiler;
    EXPECT_TRUE(compiler.parse(script)) << compiler.error();
    std::vector<std::pair<unsigned int, std::string>> entries;
    for (const auto &e : compiler.entries())
        entries.emplace_back(e.id, e.text);
    return entries;
}

TEST(StringTableCompiler, ReadsTheScriptsThatMsgtablegenWrites) {
    const std::string script =
        "//****************************************************************\n"
        "// GENERATED FILE - DO NOT MODIFY!!!\n"
        "// 11/14/23 22:13:20\n"
        "#ifndef QRZMSG_EN_US_INCLUDED\n"
        "#define QRZMSG_EN_US_INCLUDED\n"
        "\n"
        "#include \"afxres.h\"\n"
        "/////////////////////////////////////////////////////////////////////////////\n"
        "// German (Germany) resources\n"
        "#if !defined(AFX_RESOURCE_DLL) || defined(AFX_TARG_DEU)\n"
        "#ifdef _WIN32\n"
        "LANGUAGE LANG_GERMAN, SUBLANG_GERMAN\n"
        "#pragma code_page(1252)\n"
        "#endif //_WIN32\n"
        "STRINGTABLE\n"
        "{\n"
        "     70 \"Kein Speicher in %1$s.\"\n"
        "     2 \"Two\\012lines.\"\n"
        "     288 \"Hot folder \"\"%1$s\"\" is taken.\"\n"
        "}\n"
        "\n"
        "#endif   // resources\n"
        "#endif\n";
    const std::vector<std::pair<unsigned int, std::string>> expected = {
        {2, "Two\nlines."}, {70, "Kein Speicher in %1$s."}, {288, "Hot folder \"%1$s\" is taken."}};
    EXPECT_EQ(compile(script), expected);
}

TEST(StringTableCompiler, DecodesEscapes) {
    struct Case {
        const char *literal; // as it stands in the script, quotes included
        std::string text;
    };
    const std::vector<Case> cases = {
        {R"("a""b")", "a\"b"},
        {R"("""")", "\""},
        {R"("")", ""},
        {R"("one\012two")", "one\ntwo"},
        {R"("\0121")", "\n1"}, // octal escapes take at most three digits
        {R"("\7x")", "\ax"},
        {R"("tab\tnl\ncr\r")", "tab\tnl\ncr\r"},
        {R"("back\\slash")", "back\\slash"},
        {R"("quote\"d")", "quote\"d"},
        {R"("\x41\x4a2")", "AJ2"}, // hexadecimal escapes take at most two digits
        {R"("\xq")", "\\xq"},
        {R"("C:\temp\data")", "C:\temp\\data"}, // \d is no escape and keeps its backslash
        {R"("%1$s 100%")", "%1$s 100%"},
        {"\"Gr\xc3\xbc\xc3\x9f\x65\"", "Gr\xc3\xbc\xc3\x9f\x65"},
        {R"("Gr\303\274\303\237e")", "Gr\xc3\xbc\xc3\x9f\x65"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.literal);
        const auto entries = compile(std::string("STRINGTABLE {\n 1 ") + c.literal + "\n}\n");
        ASSERT_EQ(entries.size(), 1u);
        EXPECT_EQ(entries[0].second, c.text);
    }
}

TEST(StringTableCompiler, ReadsOtherFormsOfTheStatement) {
    const std::string script = "LANGUAGE LANG_ENGLISH, SUBLANG_ENGLISH_US\n"
                               "/* two tables,\n   one of them after a block comment */\n"
                               "STRINGTABLE DISCARDABLE\n"
                               "LANGUAGE LANG_NEUTRAL, SUBLANG_NEUTRAL\n"
                               "BEGIN\n"
                               "  0x10, \"sixteen\"\n"
                               "  65535L \"last\"\n"
                               "END\n"
                               "stringtable { 7 \"seven\" }\n"
                               "#define LONG_MACRO \\\n  continued\n";
    const std::vector<std::pair<unsigned int, std::string>> expected = {
        {7, "seven"}, {16, "sixteen"}, {65535, "last"}};
    EXPECT_EQ(compile(script), expected);
}

TEST(StringTableCompiler, RefusesWhatItCannotRead) {
    struct Case {
        std::string script;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"STRINGTABLE {\n 1 \"a\"\n 1 \"b\"\n}\n",
         "line 3: string id 1 is defined twice (lines 2 and 3)"},
        {"STRINGTABLE {\n 1 \"open\n}\n", "line 2: line end inside a text"},
        {"STRINGTABLE {\n 1 \"open", "line 2: text not closed"},
        {"STRINGTABLE {\n 1 \"a\"\n", "line 3: string table not closed"},
        {"STRINGTABLE\n 1 \"a\"\n}\n", "line 2: STRINGTABLE needs '{' or BEGIN"},
        {"STRINGTABLE {\n 65536 \"a\"\n}\n", "line 2: '65536' is no string id"},
        {"STRINGTABLE {\n IDS_NAME \"a\"\n}\n", "line 2: 'IDS_NAME' is no string id"},
        {"STRINGTABLE {\n 1\n}\n", "line 3: string id 1 has no text"},
        {"STRINGTABLE {\n 1 \"nul\\0 inside\"\n}\n", "line 2: a text holds a NUL character"},
        {"STRINGTABLE {\n 1 \"Gr\xfc\xdf\x65\"\n}\n",
         "line 2: the text of string id 1 is not valid UTF-8"},
        {"STRINGTABLE {\n 1 \"\\355\\240\\200\"\n}\n", // an encoded surrogate
         "line 2: the text of string id 1 is not valid UTF-8"},
        {"\n\nMENU {\n}\n", "line 3: unsupported statement 'MENU'"},
        {"STRINGTABLE { 1 \"a\" ; }", "line 1: unexpected character ';'"},
        {"/* open comment\n", "line 1: comment not closed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        StringTableCompiler compiler;
        EXPECT_FALSE(compiler.parse(c.script));
        EXPECT_THAT(compiler.error(), HasSubstr(c.error));
    }
}

TEST(StringTableCompiler, WritesAnEmptyTableForAScriptWithoutStrings) {
    StringTableCompiler compiler;
    ASSERT_TRUE(compiler.parse("#ifndef X\n#endif\n"));
    std::ostringstream source;
    compiler.writeSource(source, "empty.rc");
    EXPECT_THAT(source.str(), HasSubstr("return nullptr;"));
}

class Qvrc : public TempDirTest {};

TEST_F(Qvrc, WritesTheSourceOrNothing) {
    const std::string good = tmp.write("good.rc", "STRINGTABLE {\n 1 \"a\\012b\"\"c\"\n}\n");
    const std::string bad = tmp.write("bad.rc", "STRINGTABLE {\n 1 \"a\"\n 1 \"b\"\n}\n");
    const std::string source = tmp.file("table.cpp");

    ProgramRun run = runProgram(tmp, QV_QVRC, {bad, source});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "qvrc: " + bad + ": line 3: string id 1 is defined twice (lines 2 and 3)\n");
    EXPECT_FALSE(std::filesystem::exists(source));
    EXPECT_FALSE(std::filesystem::exists(source + ".partial"));

    run = runProgram(tmp, QV_QVRC, {tmp.file("missing.rc"), source});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "qvrc: unable to read " + tmp.file("missing.rc") + "\n");

    run = runProgram(tmp, QV_QVRC, {good});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "Syntax: qvrc <in_rc_file> <out_cpp_file>\n");

    run = runProgram(tmp, QV_QVRC, {good, source});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string text = TempDir::read(source);
    EXPECT_THAT(text, HasSubstr("// Generated by qvrc from good.rc; do not edit.\n"));
    EXPECT_THAT(text, HasSubstr("{1u, \"a\\n\"\n        \"b\\\"c\"},\n"));
    EXPECT_FALSE(std::filesystem::exists(source + ".partial"));
}

} // namespace
} // namespace qv::test
