// Module start-up: the product path published when a plug-in attaches, the
// order of file-scope objects around attach and detach, and the path helpers.
#include "Quellmar/ModuleStartup.h"

#include <atlbase.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The two names differ only in a suffix, and kVariable is a prefix of kAlternative. The tests
// therefore compare whole names and look up each variable separately.
const char kVariable[] = "Dunmarsh9_X64_Product_Path";
const char kAlternative[] = "Dunmarsh9_X64_Product_PathAlternative";

// Returns nullopt for an unset variable and an empty string for one set to nothing, a difference
// the PATH checks depend on. The value is copied out at once because a later setenv or unsetenv
// may invalidate the pointer getenv returned.
std::optional<std::string> Env(const char* name)
{
    const char* v = std::getenv(name);
    return v ? std::optional<std::string>(v) : std::nullopt;
}

// Mirrors Env: nullopt removes the variable, while an empty string leaves it set but empty. The
// final 1 in setenv replaces an existing value; with 0 the old one would stay.
void SetEnv(const char* name, const std::optional<std::string>& value)
{
    if (value)
        ::setenv(name, value->c_str(), 1);
    else
        ::unsetenv(name);
}

// Restores the variables a test changes.
class EnvGuard {
public:
    // Takes the snapshot on construction, so the guard has to be declared before the test changes
    // anything. Because the destructor does the restoring, it also happens when an ASSERT macro
    // leaves the test early. Variables other than these three are not covered.
    EnvGuard() : variable_(Env(kVariable)), alternative_(Env(kAlternative)), path_(Env("PATH")) {}
    ~EnvGuard()
    {
        // A variable that was unset at construction is held as nullopt, so it is removed again
        // here instead of being left behind empty.
        SetEnv(kVariable, variable_);
        SetEnv(kAlternative, alternative_);
        SetEnv("PATH", path_);
    }

private:
    std::optional<std::string> variable_, alternative_, path_;
};

// Puts root in place of each {T}; with root "/tmp/a", "{T}/Prog/Bin:/usr/bin" becomes
// "/tmp/a/Prog/Bin:/usr/bin". The search restarts at the beginning after each replacement, so root
// must not contain {T} itself, or the loop would not end.
std::string Replace(std::string text, const std::string& root)
{
    for (size_t pos; (pos = text.find("{T}")) != std::string::npos;)
        text.replace(pos, 3, root);
    return text;
}

// Copies the fixture plug-in to root/relativeFolder and loads and unloads it there.
void AttachCopyAt(const std::string& root, const std::string& relativeFolder)
{
    const std::string folder = root + "/" + relativeFolder;
    // An ASSERT macro returns only from this helper. The calling test carries on and makes its own
    // checks even when the copy or the load failed.
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    const std::string target = folder + "/" + QFileInfo(EXECUTOR_STARTUP_FIXTURE).fileName().toStdString();
    // QFile::copy does not overwrite an existing file, so an older copy has to go first. The
    // result is ignored because usually there is nothing to remove.
    QFile::remove(QString::fromStdString(target));
    ASSERT_TRUE(QFile::copy(EXECUTOR_STARTUP_FIXTURE, QString::fromStdString(target)));
    // The attach and detach code of the plug-in runs inside these two calls. What it writes to the
    // environment belongs to the whole process and outlives the unload, which is why callers can
    // inspect the variables after this helper returns.
    HMODULE module = LoadLibraryA(target.c_str());
    ASSERT_NE(module, nullptr) << target;
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(ProductPath, PublishedWhenThePlugInAttaches)
{
    struct Case {
        const char* name;
        const char* folder;                 // where the plug-in lies, under {T}
        std::optional<std::string> before;  // the variable
        std::optional<std::string> path;    // PATH
        std::optional<std::string> expectedVariable;
        std::optional<std::string> expectedPath;
    };
    const std::string other = "/opt/elsewhere";
    // The rows fix these rules. A non-empty variable leaves both it and PATH alone. Otherwise the
    // plug-in's folder is published, less a last component "extensions" in either tested spelling:
    // {T}/Prog/Bin/Extensions gives {T}/Prog/Bin, but extensions2 stays. The folder is put in
    // front of a non-empty PATH unless a whole entry already equals it, case included, so neither
    // {T}/Prog/Bin2 nor {T}/prog/bin counts as a match. An unset or empty PATH stays as it is.
    const Case cases[] = {
        {"already set", "Prog/Bin", other, "/usr/bin", other, "/usr/bin"},
        {"set but empty", "Prog/Bin", "", "/usr/bin", "{T}/Prog/Bin", "{T}/Prog/Bin:/usr/bin"},
        {"unset", "Prog/Bin", std::nullopt, "/usr/bin", "{T}/Prog/Bin", "{T}/Prog/Bin:/usr/bin"},
        {"extensions folder", "Prog/Bin/Extensions", std::nullopt, "/usr/bin", "{T}/Prog/Bin", "{T}/Prog/Bin:/usr/bin"},
        {"lower-case extensions folder", "Prog/Bin/extensions", std::nullopt, "/usr/bin", "{T}/Prog/Bin",
         "{T}/Prog/Bin:/usr/bin"},
        {"folder merely containing the word", "Prog/Bin/extensions2", std::nullopt, "/usr/bin",
         "{T}/Prog/Bin/extensions2", "{T}/Prog/Bin/extensions2:/usr/bin"},
        {"PATH unset", "Prog/Bin", std::nullopt, std::nullopt, "{T}/Prog/Bin", std::nullopt},
        {"PATH empty", "Prog/Bin", std::nullopt, "", "{T}/Prog/Bin", ""},
        {"PATH already holding the folder", "Prog/Bin", std::nullopt, "/usr/bin:{T}/Prog/Bin:/bin", "{T}/Prog/Bin",
         "/usr/bin:{T}/Prog/Bin:/bin"},
        {"PATH holding only a longer entry", "Prog/Bin", std::nullopt, "{T}/Prog/Bin2:/usr/bin", "{T}/Prog/Bin",
         "{T}/Prog/Bin:{T}/Prog/Bin2:/usr/bin"},
        {"PATH holding the folder in another case", "Prog/Bin", std::nullopt, "{T}/prog/bin", "{T}/Prog/Bin",
         "{T}/Prog/Bin:{T}/prog/bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Lives inside the loop, so the variables are put back after each row and no row sees what
        // the previous one published.
        EnvGuard guard;
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        // Resolves links in the temporary folder's path, so that the expected strings name its
        // real location.
        const std::string root = QDir(dir.path()).canonicalPath().toStdString();
        // Passes nullopt through, so a PATH that is expected to be unset does not turn into an
        // empty one.
        auto expand = [&](const std::optional<std::string>& v) {
            return v ? std::optional<std::string>(Replace(*v, root)) : std::nullopt;
        };
        SetEnv(kVariable, c.before);
        SetEnv("PATH", expand(c.path));
        AttachCopyAt(root, c.folder);
        const auto variable = Env(kVariable);
        // An empty value reads as unset, as on Windows.
        EXPECT_EQ(variable.value_or(""), expand(c.expectedVariable).value_or(""));
        // Compared as optionals, unlike the variable above: a PATH that was unset must still be
        // unset, not merely empty.
        EXPECT_EQ(Env("PATH"), expand(c.expectedPath));
        // No row sets this variable, so the check also relies on the test run having started
        // without it.
        EXPECT_FALSE(Env(kAlternative).has_value());
    }
}

// Runs in a child process whose command line holds the switch.
TEST(ProductPathChild, AlternativeVariableIsPublished)
{
    // The marker in the environment tells the child from an ordinary run of the whole suite, where
    // the switch is absent and the expectations below would not hold.
    if (!std::getenv("EXECUTOR_CHILD"))
        GTEST_SKIP() << "runs only as the child of AlternativeSwitchSelectsAnotherVariable";
    QTemporaryDir dir;
    const std::string root = QDir(dir.path()).canonicalPath().toStdString();
    ::unsetenv(kVariable);
    ::unsetenv(kAlternative);
    // No EnvGuard is needed around this, since the changes to the environment end with the child
    // process.
    AttachCopyAt(root, "Alt/Bin");
    EXPECT_EQ(Env(kAlternative), std::optional<std::string>(root + "/Alt/Bin"));
    EXPECT_FALSE(Env(kVariable).has_value());
    EXPECT_EQ(Quellmar::GetProductPathVariableNameA(), kAlternative);
}

TEST(ProductPath, AlternativeSwitchSelectsAnotherVariable)
{
    // The switch belongs to the command line of a process, so a second run of this same executable
    // is started with it, limited to the one child test.
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("EXECUTOR_CHILD", "1");
    child.setProcessEnvironment(env);
    // Joins standard error to standard output, so that readAll returns both and a failure message
    // shows everything the child wrote.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {"--gtest_filter=ProductPathChild.AlternativeVariableIsPublished", "-UseAlternativeProductPath"});
    // Waits at most 60 seconds; a child that fails to start or hangs makes this false.
    ASSERT_TRUE(child.waitForFinished(60000));
    const QString output = QString::fromLocal8Bit(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    // The exit code alone is not enough: a skipped test or a filter that matches nothing also ends
    // with 0. The count of one passed test proves that the child test really ran.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();

    // Without the switch this process uses the plain name.
    EXPECT_EQ(Quellmar::GetProductPathVariableNameA(), kVariable);
    EXPECT_EQ(Quellmar::GetProductPathVariableName(), u"Dunmarsh9_X64_Product_Path");
}

TEST(ProductPath, VariableNameFollowsTheCommandLineSwitch)
{
    // The command line is passed in as an argument here, so no child process is needed. The switch
    // is found as a case-sensitive substring: "--x-UseAlternativeProductPathy" contains it and
    // selects the alternative, while the all-lower-case form does not. A null command line gives
    // the plain name.
    const struct {
        const char* commandLine;
        const char* name;
    } cases[] = {
        {"app", kVariable},
        {"app /UseAlternativeProductPath", kAlternative},
        {"app -UseAlternativeProductPath x", kAlternative},
        {"app --x-UseAlternativeProductPathy", kAlternative},  // anywhere, inside a word too
        {"app /usealternativeproductpath", kVariable},         // case matters
        {nullptr, kVariable},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Quellmar::ProductPathVariableNameFor(c.commandLine), c.name) << (c.commandLine ? c.commandLine : "null");
}

TEST(ModuleStartup, FileScopeObjectsAreBuiltBeforeAttachAndDestroyedAfterDetach)
{
    EnvGuard guard;
    QTemporaryDir dir;
    const std::string root = QDir(dir.path()).canonicalPath().toStdString();
    const std::string log = root + "/log.txt";
    ::setenv("EXECUTOR_FIXTURE_LOG", log.c_str(), 1);
    // The log variable has to be set before this call, because the first lines are written while
    // the library is still loading. Unloading happens in here too, so the log is complete once the
    // call returns.
    AttachCopyAt(root, "Log");
    ::unsetenv("EXECUTOR_FIXTURE_LOG");

    std::ifstream in(log);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Construction order of the file-scope objects. A new object that writes to the log needs its
    // name at the matching place here, as the comparison below covers the whole log.
    const std::vector<std::string> order = {"SystemInfoSnapshot", "WindowThreadExecutor", "NonNtSystem",
                                            "WindowTextMappings", "HtmlTagKinds",         "HtmlTagNames",
                                            "Html5TagNames",      "ModuleLock",           "ModuleFileName",
                                            "QtTypeTable",        "ListenerMetaObjects"};
    std::vector<std::string> expected;
    for (const auto& name : order)
        expected.push_back("built " + name);
    expected.push_back("entry attach");
    expected.push_back("entry detach");
    // Destruction mirrors construction. The 11 names give 11 "built" lines, 2 entry lines and 11
    // "destroyed" lines, 24 in all; "ListenerMetaObjects" is built last and destroyed first.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        expected.push_back("destroyed " + *it);
    EXPECT_EQ(lines, expected);
}

TEST(ModuleStartup, PathHelpers)
{
    // The folder comes without its trailing slash, so "/file.so" and "file.so" both give an empty
    // one. A path ending in a slash has an empty file name. In the long row, three names of 96
    // characters with a slash before each make a folder of 291 characters, which must come back
    // uncut.
    const struct {
        const char* path;
        const char* folder;
        const char* fileName;
    } cases[] = {
        {"/opt/dir/file.so", "/opt/dir", "file.so"},
        {"/opt/dir/noext", "/opt/dir", "noext"},
        {"/opt/dir/", "/opt/dir", ""},
        {"/file.so", "", "file.so"},
        {"file.so", "", "file.so"},
        {"", "", ""},
        {"/a-folder-name-long-enough-to-pass-the-two-hundred-and-fifty-five-character-limit-of-the-splitter/"
         "a-folder-name-long-enough-to-pass-the-two-hundred-and-fifty-five-character-limit-of-the-splitter/"
         "a-folder-name-long-enough-to-pass-the-two-hundred-and-fifty-five-character-limit-of-the-splitter/lib.so",
         "/a-folder-name-long-enough-to-pass-the-two-hundred-and-fifty-five-character-limit-of-the-splitter/"
         "a-folder-name-long-enough-to-pass-the-two-hundred-and-fifty-five-character-limit-of-the-splitter/"
         "a-folder-name-long-enough-to-pass-the-two-hundred-and-fifty-five-character-limit-of-the-splitter",
         "lib.so"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string narrow = c.path;
        // Widening character by character is correct only because the paths in the table are plain
        // ASCII.
        const Quellmar::WideString wide(narrow.begin(), narrow.end());
        EXPECT_EQ(Quellmar::ExtractFolderA(narrow), c.folder);
        EXPECT_EQ(Quellmar::ExtractFolder(wide), Quellmar::WideString(c.folder, c.folder + std::strlen(c.folder)));
        EXPECT_EQ(Quellmar::ExtractFileNameA(narrow), c.fileName);
        EXPECT_EQ(Quellmar::ExtractFileNameA(c.path), c.fileName);
        EXPECT_EQ(Quellmar::ExtractFileName(wide),
                  Quellmar::WideString(c.fileName, c.fileName + std::strlen(c.fileName)));
        // The _bstr_t calls are compared with the calls taking a wide pointer, not with the table,
        // so these two checks show that both forms agree.
        const _bstr_t bstr(wide.c_str());
        EXPECT_EQ(Quellmar::WideString(static_cast<const WCHAR*>(Quellmar::ExtractFolder(bstr))),
                  Quellmar::ExtractFolder(wide.c_str()));
        EXPECT_EQ(Quellmar::WideString(static_cast<const WCHAR*>(Quellmar::ExtractFileName(bstr))),
                  Quellmar::ExtractFileName(wide.c_str()));
    }
}

TEST(ModuleStartup, FoldersOfTheExecutableModule)
{
    EnvGuard guard;
    // This program plays the module: its product folder is its own folder.
    EXPECT_EQ(Quellmar::InitModule(GetModuleHandleW(nullptr), 0), 0);
    EXPECT_EQ(Quellmar::GetModuleInstance(), GetModuleHandleW(nullptr));
    const std::string exe = QCoreApplication::applicationFilePath().toStdString();
    const std::string folder = QCoreApplication::applicationDirPath().toStdString();
    EXPECT_EQ(Quellmar::GetProcessFileNameA(), exe);
    EXPECT_EQ(Quellmar::GetProcessFolderA(), folder);
    EXPECT_EQ(Quellmar::GetModuleFolderA(), folder);
    EXPECT_EQ(Quellmar::GetProductFolderA(), folder);
    EXPECT_EQ(Quellmar::GetProductExtensionsFolderA(), folder + "/extensions");
    EXPECT_EQ(Quellmar::GetProductFolder(), Quellmar::WideString(folder.begin(), folder.end()));
    // Passes for an unset variable and for a filled one; only a variable that is set but empty
    // fails.
    EXPECT_FALSE(Env(kVariable).has_value() && Env(kVariable)->empty());

    ::setenv(kVariable, "/opt/x", 1);
    // The value was put there by the test and not by InitModule, so this shows that clearing
    // removes the variable whatever it holds.
    Quellmar::ClearProductPath();
    EXPECT_FALSE(Env(kVariable).has_value());
    // EnvGuard restores environment variables only, so the module handle given to InitModule above
    // has to be replaced by hand.
    Quellmar::InitModule(nullptr, 0);
}

TEST(ModuleStartup, ModuleVersionOfTheSystemLibrary)
{
    HMODULE kernel = GetModuleHandleW(u"kernel32.dll");
    ASSERT_NE(kernel, nullptr);
    WORD major = 0, minor = 0, build = 0, revision = 0;
    EXPECT_EQ(Quellmar::GetModuleVersion(kernel, &major, &minor, &build, &revision), S_OK);
    EXPECT_EQ(major, 6);
    EXPECT_EQ(minor, 1);
    EXPECT_EQ(build, 7601);
    // Each output pointer may be null when the caller does not want that part.
    EXPECT_EQ(Quellmar::GetModuleVersion(kernel, nullptr, nullptr, nullptr, nullptr), S_OK);
    // A module without version information, also when no step leaves an error code.
    EXPECT_TRUE(FAILED(Quellmar::GetModuleVersion(GetModuleHandleW(nullptr), &major, nullptr, nullptr, nullptr)));
    // With a last error of 0, a plain conversion to HRESULT would give S_OK and look like success,
    // so the function must still report a failure of its own.
    SetLastError(0);
    EXPECT_TRUE(FAILED(Quellmar::GetModuleVersion(GetModuleHandleW(nullptr), &major, nullptr, nullptr, nullptr)));
}

}  // namespace

namespace {

TEST(ModuleStartup, LastErrorTextAndException)
{
    SetLastError(ERROR_FILE_NOT_FOUND);
    const std::string narrow = Quellmar::GetLastErrorTextA();
    EXPECT_NE(narrow.find("cannot find the file"), std::string::npos) << narrow;
    // Set again because the narrow call may have changed the thread's last error in the meantime.
    SetLastError(ERROR_FILE_NOT_FOUND);
    const Quellmar::WideString wide = Quellmar::GetLastErrorText();
    EXPECT_EQ(wide, Quellmar::WideString(narrow.begin(), narrow.end()));

    // A positive Win32 code is combined with 0x80070000, so ERROR_FILE_NOT_FOUND, which is 2,
    // becomes 0x80070002. E_OUTOFMEMORY has its top bit set, is negative as an HRESULT and is
    // therefore kept. Zero would convert to S_OK, hence E_FAIL.
    const struct {
        DWORD error;
        HRESULT hr;
    } cases[] = {
        {ERROR_FILE_NOT_FOUND, HRESULT(0x80070002)},
        {ERROR_ACCESS_DENIED, HRESULT(0x80070005)},
        {DWORD(E_OUTOFMEMORY), E_OUTOFMEMORY},  // not positive: passed on unchanged
        {0, E_FAIL},                            // no code: still a failure
    };
    for (const auto& c : cases) {
        SetLastError(c.error);
        try {
            Quellmar::ThrowLastWin32Error();
            ADD_FAILURE() << "did not throw";
        } catch (const ATL::CAtlException& e) {
            EXPECT_EQ(static_cast<HRESULT>(e), c.hr) << c.error;
        }
    }
}

}  // namespace

namespace {

// The flag separates "no error object" from an object whose description is empty; the text alone
// could not show the difference.
struct ErrorRecord {
    std::u16string description;
    DWORD helpContext = 0;
    bool present = false;
};

// GetErrorInfo hands over the thread's error object and clears it, so a second call without a new
// error returns a record with present false. The caller owns the reference and releases it before
// returning.
ErrorRecord TakeErrorInfo()
{
    ErrorRecord r;
    IErrorInfo* info = nullptr;
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return r;
    r.present = true;
    BSTR text = nullptr;
    info->GetDescription(&text);
    // Assigning a null pointer to a string is not allowed, so a missing description stays empty.
    // The text is copied before the BSTR is freed, and SysFreeString accepts null.
    if (text)
        r.description = text;
    SysFreeString(text);
    info->GetHelpContext(&r.helpContext);
    info->Release();
    return r;
}

TEST(ModuleStartup, ComErrorInfoCarriesDescriptionAndHelpContext)
{
    // The HRESULT comes back unchanged, so a caller can record the error and return it in one
    // statement.
    EXPECT_EQ(Quellmar::SetComErrorInfo(E_INVALIDARG, u"bad argument", 42), E_INVALIDARG);
    ErrorRecord r = TakeErrorInfo();
    ASSERT_TRUE(r.present);
    EXPECT_EQ(r.description, u"bad argument");
    EXPECT_EQ(r.helpContext, 42u);

    // Even S_OK with a null description leaves an error object behind, one whose text reads as
    // empty.
    EXPECT_EQ(Quellmar::SetComErrorInfo(S_OK, nullptr, 0), S_OK);
    r = TakeErrorInfo();
    ASSERT_TRUE(r.present);
    EXPECT_EQ(r.description, u"");
}

TEST(ModuleStartup, ProductLibrariesLoadFromTheProductOrItsExtensionsFolder)
{
    EnvGuard guard;
    QTemporaryDir dir;
    const std::string root = QDir(dir.path()).canonicalPath().toStdString();
    ::setenv(kVariable, root.c_str(), 1);
    const QString fileName = QFileInfo(EXECUTOR_STARTUP_FIXTURE).fileName();
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(root + "/extensions")));
    // The library is placed only in the extensions folder and not in the product folder itself, so
    // a successful load shows that the second place is searched.
    ASSERT_TRUE(QFile::copy(EXECUTOR_STARTUP_FIXTURE, QString::fromStdString(root + "/extensions/") + fileName));
    const std::u16string wideName = fileName.toStdU16String();

    HMODULE fromExtensions = Quellmar::LoadProductLibrary(wideName.c_str());
    ASSERT_NE(fromExtensions, nullptr);
    WCHAR loaded[MAX_PATH] = {};
    GetModuleFileNameW(fromExtensions, loaded, MAX_PATH);
    // The full path is compared because a file of the same name also exists where the fixture was
    // copied from.
    EXPECT_EQ(QString::fromStdU16String(loaded).toStdString(), root + "/extensions/" + fileName.toStdString());
    // Released before the narrow variant is tried, so that this test does not keep the module
    // loaded and the next call has to find the file again.
    FreeLibrary(fromExtensions);

    HMODULE narrow = Quellmar::LoadProductLibraryA(fileName.toUtf8().constData());
    ASSERT_NE(narrow, nullptr);
    FreeLibrary(narrow);

    // Drops any error object left from earlier, so that the record read below can only come from
    // the failed load.
    SetErrorInfo(0, nullptr);
    EXPECT_EQ(Quellmar::LoadProductLibrary(u"missing.so"), nullptr);
    const ErrorRecord r = TakeErrorInfo();
    ASSERT_TRUE(r.present);
    EXPECT_EQ(QString::fromStdU16String(r.description).toStdString(),
              "File missing.so not found.\nProduct located at : " + root);
    // The previous record was already taken, which cleared it, so the text checked next must have
    // been set by this narrow call.
    EXPECT_EQ(Quellmar::LoadProductLibraryA("missing.so"), nullptr);
    EXPECT_EQ(QString::fromStdU16String(TakeErrorInfo().description).toStdString(),
              "File missing.so not found.\nProduct located at : " + root);
}

}  // namespace
