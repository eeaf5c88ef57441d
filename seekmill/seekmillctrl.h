#pragma once

// The search-index builder control: one object a host creates, sets up
// through its setters and drives through its methods; it answers through six
// events, fired synchronously on the caller's thread while a method runs.
// A build never returns an error: the host learns the outcome from the
// events (a complete build ends with "Finished Building Searches"; a failed
// one has fired ReportError).
//
// Strings are UTF-8 (the search files hold Windows-1252 in their fixed
// fields only). The control has no user interface: no drawing, no property
// page.
//
// Invariants:
//  (1) Settings keep their values between calls for the object's lifetime;
//      a build without DoSetPubSetId reuses the last publishing set.
//  (2) TestTables and ReportStringTwo are declared for hosts and never fired.

#include <cstdint>
#include <string>
#include <string_view>

namespace orv::seekmill {

class BuildReport;

// What the control tells its host. Events have the positions 1 to 6 as
// their dispatch ids (see dispatch.h).
class ISeekmillEvents {
public:
    virtual ~ISeekmillEvents() = default;
    virtual void ReportStringOne(std::string_view msg) = 0;        // 1
    virtual void ReportCountOne(std::int32_t num) = 0;             // 2
    virtual void ReportError(std::string_view msg) = 0;            // 3
    virtual void ReportCountTwo(std::int32_t num) = 0;             // 4
    virtual void TestTables(std::int32_t val, std::int32_t num) = 0;  // 5
    virtual void ReportStringTwo(std::string_view str) = 0;        // 6
};

// The control's methods; dispatch ids are the positions 1 to 12.
class ISeekmill {
public:
    virtual ~ISeekmill() = default;
    // The host that receives the events; nullptr for none. Not owned.
    virtual void Advise(ISeekmillEvents* sink) = 0;

    virtual void SetDbNameAndPath(std::string_view PathAndDb) = 0;     // 1
    virtual void DoSeekmill() = 0;                                      // 2
    virtual void SetFlatFileDir(std::string_view Dir) = 0;             // 3
    virtual void SetMasterDir(std::string_view Dir) = 0;               // 4
    virtual void DoCopyToMaster() = 0;                                  // 5
    virtual void SetCatalogueID(std::int32_t CatlogueID) = 0;          // 6
    virtual void SetBuildXrefTable(bool Flag) = 0;                      // 7
    virtual void DoBuildMasterXRefs() = 0;                              // 8
    virtual void DoDeleteCatalogueFromSearches(std::int32_t ManuID) = 0;  // 9
    virtual bool DoTestManuInSearches(std::int32_t ManuID) = 0;         // 10
    virtual bool DoUpdateManuList(bool Add, std::string_view MastDir, std::int32_t ManuID, std::string_view CatTitle,
                                  std::string_view Dir, std::string_view CurSym) = 0;  // 11
    virtual void DoSetPubSetId(std::int32_t IDofPUBSET) = 0;           // 12
};

class CSeekmillCtrl final : public ISeekmill {
public:
    void Advise(ISeekmillEvents* sink) override { sink_ = sink; }

    void SetDbNameAndPath(std::string_view PathAndDb) override { databasePath_ = PathAndDb; }
    void DoSeekmill() override;
    void SetFlatFileDir(std::string_view Dir) override { searchDirectory_ = Dir; }
    void SetMasterDir(std::string_view Dir) override { masterDirectory_ = Dir; }
    void DoCopyToMaster() override;
    void SetCatalogueID(std::int32_t CatlogueID) override { catalogueId_ = CatlogueID; }
    void SetBuildXrefTable(bool Flag) override { buildXrefs_ = Flag; }
    void DoBuildMasterXRefs() override;
    void DoDeleteCatalogueFromSearches(std::int32_t ManuID) override;
    bool DoTestManuInSearches(std::int32_t ManuID) override;
    bool DoUpdateManuList(bool Add, std::string_view MastDir, std::int32_t ManuID, std::string_view CatTitle,
                          std::string_view Dir, std::string_view CurSym) override;
    void DoSetPubSetId(std::int32_t IDofPUBSET) override { pubSetId_ = IDofPUBSET; }

    // The settings as stored.
    const std::string& databasePath() const { return databasePath_; }
    const std::string& searchDirectory() const { return searchDirectory_; }
    const std::string& masterDirectory() const { return masterDirectory_; }
    std::int32_t catalogueId() const { return catalogueId_; }
    bool buildXrefs() const { return buildXrefs_; }
    std::int32_t pubSetId() const { return pubSetId_; }

private:
    BuildReport makeReport();

    ISeekmillEvents* sink_ = nullptr;
    std::string databasePath_;
    std::string searchDirectory_;
    std::string masterDirectory_;
    std::int32_t catalogueId_ = 0;
    bool buildXrefs_ = true;
    std::int32_t pubSetId_ = -1;
};

}  // namespace orv::seekmill
