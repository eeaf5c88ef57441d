/*
 * Drives the control from a host's side. The first test registers it through the shared library,
 * finds it by its program name, sets it up and runs a build through dispatch ids while collecting
 * the events, and then unregisters it. The second uses a control object made directly and checks
 * its starting values, the conversion of arguments and the calls that must throw. Registration is
 * kept in the settings file named by an environment variable, which the whole test process shares,
 * so the order of registering, loading and unregistering matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <QLibrary>

#include "platform/settings/settings.h"
#include "platform/testsupport/testenv.h"
#include "seekmill/dispatch.h"
#include "seekmill/registration.h"
#include "seekmill/tests/catalogue.h"

using namespace orv;
using namespace orv::seekmill;

namespace {

using Texts = std::vector<std::string>;

// The control's shared library, loaded as a host's installer does, with its
// registration entry points.
struct ControlLibrary {
    QLibrary library{QString::fromUtf8(SEEKMILL_LIBRARY)};
    using Entry = std::uint32_t (*)();
    // Stays null if the library does not export the name, so a test must check the pointer before
    // calling it.
    Entry registerServer = nullptr;
    Entry unregisterServer = nullptr;

    ControlLibrary()
    {
        // ASSERT_TRUE cannot be used in a constructor, so a failed load is recorded here and the
        // test itself stops on the null entry points.
        EXPECT_TRUE(library.load()) << library.errorString().toStdString();
        // The names can be looked up as plain text because the entry points have C linkage. The
        // cast is unchecked, so Entry must match their real signature.
        registerServer = reinterpret_cast<Entry>(library.resolve("DllRegisterServer"));
        unregisterServer = reinterpret_cast<Entry>(library.resolve("DllUnregisterServer"));
    }
};

// Points the settings at another file while it lives.
struct SettingsFileAt {
    explicit SettingsFileAt(const std::string& path) { setenv("ORVANTA_SETTINGS", path.c_str(), 1); }
    // Returns to the tests' usual settings file rather than to the value found before, so two of
    // these should not be nested.
    ~SettingsFileAt() { setenv("ORVANTA_SETTINGS", orv::testing::testSettingsFile().c_str(), 1); }
};

class ControlTest : public buildtest::CatalogueTest {};

TEST_F(ControlTest, HostRegistersLoadsAndDrivesTheControlByDispatchId)
{
    word(1, "Chair", wordtype::Product, 201);
    word(2, "hall", wordtype::Area, 202);
    const std::int32_t c = category();
    link("tblKeywordRange", c, 1);
    link("tblKeywordDescribes", item(c), 2);
    // Closes the fixture's own handle first; from here on the control opens the file itself by its
    // path.
    db.close();

    ControlLibrary lib;
    ASSERT_TRUE(lib.registerServer && lib.unregisterServer);
    ASSERT_EQ(lib.registerServer(), SelfRegOk);
    EXPECT_EQ(settings::value("Classes\\CLSID\\{C0A6A1A3-B006-11D4-8140-00600851C272}", "TypeName"),
              "Seekmill Control");
    EXPECT_EQ(settings::value("Classes\\CLSID\\{C0A6A1A3-B006-11D4-8140-00600851C272}", "TypeLib"),
              "{C0A6A1B5-B006-11D4-8140-00600851C272}");

    std::string why;
    // Depends on the registration above, since the control is looked up by its program name. The
    // reason for a failure is put into why.
    auto loaded = loadControl("SEEKMILL.SeekmillCtrl.1", &why);
    ASSERT_TRUE(loaded) << why;

    std::vector<std::pair<int, DispatchValue>> events;
    DispatchEventSink sink([&](int id, std::span<const DispatchValue> args) {
        // Keeps only the first argument, or an empty value when there is none. It is copied
        // because the span is not kept beyond the call.
        events.emplace_back(id, args.empty() ? DispatchValue{} : args.front());
    });
    ISeekmill& control = loaded->control();
    control.Advise(&sink);
    const DispatchValue path[] = {dbPath};
    const DispatchValue dir[] = {work.searchDirectory.string()};
    const DispatchValue wholeCatalogue[] = {std::int32_t{-1}};
    // Path, folder and set must be given before DoSeekmill, which takes no arguments of its own.
    invoke(control, dispid::SetDbNameAndPath, path);
    invoke(control, dispid::SetFlatFileDir, dir);
    invoke(control, dispid::DoSetPubSetId, wholeCatalogue);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(invoke(control, dispid::DoSeekmill, {})));

    Texts stages;
    for (const auto& [id, value] : events) {
        EXPECT_NE(id, dispid::TestTables);
        EXPECT_NE(id, dispid::ReportStringTwo);
        // The streamed text is evaluated only when the check fails; otherwise std::get would throw
        // on events that carry a number.
        EXPECT_NE(id, dispid::ReportError) << std::get<std::string>(value);
        if (id == dispid::ReportStringOne)
            stages.push_back(std::get<std::string>(value));
    }
    ASSERT_FALSE(stages.empty());
    EXPECT_EQ(stages.front(), "Deleting old searches");
    EXPECT_EQ(stages.back(), "Finished Building Searches");
    // The file is named after the keyword "Chair", in lower case.
    EXPECT_TRUE(exists("tblsearchchair.tbl"));
    // Releases the control while the sink it was given still exists. Left to scope end, the sink
    // would be destroyed first, as it is declared later.
    loaded.reset();

    EXPECT_EQ(lib.unregisterServer(), SelfRegOk);
    EXPECT_FALSE(resolveProgId("SEEKMILL.SeekmillCtrl.1"));
    EXPECT_FALSE(loadControl("SEEKMILL.SeekmillCtrl.1"));
    EXPECT_FALSE(settings::keyExists("Classes\\CLSID\\{C0A6A1A3-B006-11D4-8140-00600851C272}"));

    // A settings file that cannot be written: its folder is a file.
    temp.write("plainfile", "x");
    SettingsFileAt unwritable((temp.path() / "plainfile" / "settings.ini").string());
    EXPECT_EQ(lib.registerServer(), SelfRegClass);
}

TEST(Control, StartsWithCrossReferencesOnAndTheWholeCatalogue)
{
    CSeekmillCtrl control;
    EXPECT_TRUE(control.buildXrefs());
    EXPECT_EQ(control.pubSetId(), -1);

    // Arguments as a host passes them: a BOOL is any number, nonzero true.
    struct Row {
        const char* what;
        DispatchValue flag;
        bool want;
    };
    const Row rows[] = {{"zero", std::int32_t{0}, false}, {"minus one", std::int32_t{-1}, true},
                        {"two", std::int32_t{2}, true}, {"bool false", false, false}};
    // The same control is used for all rows, and the wanted value changes between them, so a call
    // without effect would be noticed.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        const DispatchValue args[] = {r.flag};
        invoke(control, dispid::SetBuildXrefTable, args);
        EXPECT_EQ(control.buildXrefs(), r.want);
    }
    const DispatchValue set[] = {std::int32_t{7}};
    invoke(control, dispid::DoSetPubSetId, set);
    const DispatchValue dir[] = {std::string("C:\\Cat\\FlatFileDb7")};
    invoke(control, dispid::SetFlatFileDir, dir);
    EXPECT_EQ(control.pubSetId(), 7);  // kept until set again
    EXPECT_EQ(control.searchDirectory(), "C:\\Cat\\FlatFileDb7");

    // 13 is no id the control answers to. The next two calls have a valid id but lack the argument
    // or pass a number where a text is needed.
    EXPECT_THROW(invoke(control, 13, {}), DispatchError);
    EXPECT_THROW(invoke(control, dispid::SetFlatFileDir, {}), DispatchError);
    const DispatchValue wrongKind[] = {std::int32_t{3}};
    EXPECT_THROW(invoke(control, dispid::SetDbNameAndPath, wrongKind), DispatchError);
}

}  // namespace
