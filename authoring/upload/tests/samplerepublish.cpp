/*
 * Makes a sample catalogue the program's current one, changes and publishes it, and works out
 * which files an upload should send and which it did send. The expected set comes from two byte
 * snapshots of the tree, compared and then filtered by the upload's rules. The actual set comes
 * from running the engine over a site that notes the file of each put. Both hold paths relative to
 * the catalogue folder with forward slashes, so a test can compare them directly.
 */
#include "authoring/upload/tests/samplerepublish.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "authoring/core/newcatalogue.h"
#include "authoring/items/itemrecords.h"
#include "authoring/publishing/publishcatalogue.h"
#include "authoring/schema/params.h"
#include "platform/dao/recordset.h"
#include "platform/paths/paths.h"

namespace orv::upload::republish {

namespace fs = std::filesystem;

namespace {

std::string bytesOf(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The size and a hash of the bytes: enough to tell a changed file here.
std::string digest(const std::string& bytes)
{
    // std::hash promises equal results only within one run of the program, so digests must not be
    // stored and compared with a later run's.
    return std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string>{}(bytes));
}

}  // namespace

OpenedSample::OpenedSample(const fs::path& folder) : folder_(folder)
{
    core::CatalogueState& c = core::appState().CurrentCatalogue;
    // The state is a reference to the shared one, so it is moved aside before being cleared; the
    // destructor moves it back.
    previous_ = std::move(c);
    c = {};
    const std::string windows = paths::fromNative(fs::absolute(folder).lexically_normal().string());
    const auto colon = windows.find(":\\");
    c.CatName = "Orvanta Sample Catalogue";
    // C:\work\sample gives the drive C, without its colon, and the directory work\sample, without
    // a leading backslash.
    c.CatDrive = windows.substr(0, colon);
    c.CatDir = windows.substr(colon + 2);
    c.CatDbName = "catalogue.mdb";
    c.CatDbFullPath = core::catalogueDatabasePath(windows, c.CatDbName);
    c.CatMapsPath = paths::join(windows, "maps");
    c.CatDb = dao::Database::open(c.CatDbFullPath, {.exclusive = true, .readOnly = false}, dao::defaultConnect());
    c.CatIdent = schema::Params(c.CatDb).read(schema::params::FilePrefix);
}

OpenedSample::~OpenedSample()
{
    core::appState().CurrentCatalogue = std::move(previous_);
}

std::set<fs::path> OpenedSample::changeItems(int count, int round)
{
    dao::Database& db = core::appState().CurrentCatalogue.CatDb;
    struct Item {
        std::int32_t id;
        std::string dbName;
    };
    std::vector<Item> items;
    {
        dao::Recordset rs = db.openRecordset("SELECT ProductID, DbName FROM tblProduct WHERE Kind = 1 ORDER BY ProductID",
                                             {}, dao::RecordsetType::Snapshot);
        for (; !rs.eof(); rs.moveNext())
            items.push_back({rs.field("ProductID").toInt(), rs.field("DbName").toText()});
    }
    // With at least as many items as changes, the spacing below cannot pick an item twice.
    if (items.size() < size_t(count))
        throw std::runtime_error("the sample has too few items to change");
    std::set<fs::path> pictures;
    for (int n = 0; n < count; ++n) {
        // Even spacing: 60 items and a count of 10 give the indexes 0, 6, 12 and so on to 54.
        const Item& item = items[size_t(n) * items.size() / size_t(count)];
        switch (n % 3) {
        case 0: {
            dao::Recordset rs = db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", {dao::Value(item.id)});
            rs.edit();
            rs.setField("ShortDescription", dao::Value("Changed item " + std::to_string(n) + "." + std::to_string(round)));
            rs.update();
            break;
        }
        case 1: {
            dao::Recordset rs = db.openRecordset("SELECT UnitsID FROM tblPoductPrice WHERE ProductID = ?",
                                                 {dao::Value(item.id)}, dao::RecordsetType::Snapshot);
            const std::int32_t unit = rs.eof() ? 1 : rs.field("UnitsID").toInt();
            rs.close();
            // The price differs by item and round: n = 1 in round 2 gives 4000 + 1 + 200, saved as
            // 4201.50.
            if (items::SaveItemPrice(db, item.id, std::to_string(4000 + n + 100 * round) + ".50", unit) !=
                items::ItemPriceSave::Saved)
                throw std::runtime_error("a changed price was not saved");
            break;
        }
        default: {
            fs::path picture;
            // The picture is found by its name directly inside a folder called large, so a copy of
            // the same name in another folder is left alone.
            for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder_))
                if (e.is_regular_file() && e.path().filename() == item.dbName + ".jpg" &&
                    e.path().parent_path().filename() == "large")
                    picture = e.path();
            if (picture.empty())
                throw std::runtime_error("no large picture of " + item.dbName);
            // Bytes after the picture's end marker: the same picture, other bytes.
            std::ofstream(picture, std::ios::binary | std::ios::app) << "changed " << n << "." << round;
            pictures.insert(picture);
            break;
        }
        }
    }
    return pictures;
}

void OpenedSample::publish()
{
    const publishing::PublishResult result = publishing::PublishCatalogue();
    if (!result.published)
        throw std::runtime_error("publishing failed: " + result.failure);
}

TreeSnapshot snapshotTree(const fs::path& root)
{
    TreeSnapshot out;
    // Only regular files get an entry, so an empty folder that comes or goes is no change.
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(root))
        if (e.is_regular_file())
            out[e.path().lexically_relative(root).generic_string()] = digest(bytesOf(e.path()));
    return out;
}

std::set<std::string> changedFiles(const TreeSnapshot& before, const TreeSnapshot& after)
{
    std::set<std::string> out;
    for (const auto& [name, bytes] : after) {
        const auto was = before.find(name);
        if (was == before.end() || was->second != bytes)
            out.insert(name);
    }
    // The first loop cannot see names missing from the later snapshot, so this one adds them.
    for (const auto& [name, bytes] : before)
        if (!after.count(name))
            out.insert(name);
    return out;
}

bool sentByUpload(const std::string& relative)
{
    const fs::path p(relative);
    if (IsBackupFile(p.filename().string()))
        return false;
    auto it = p.begin();
    // A single component is a file of the top folder, where only pages and pictures go; the
    // extension is compared with its case.
    if (std::next(it) == p.end())
        return p.extension() == ".htm" || p.extension() == ".jpg";
    // This must come before the loop, since the tree walk skips FlatFileDb. FlatFileDb/a.tbl has
    // two components and is sent; FlatFileDb/x/a.tbl is not.
    if (it->string() == "FlatFileDb")
        return std::next(it, 2) == p.end();
    // Each folder name is tested but not the file name, so one skipped folder at any depth rules
    // the file out.
    for (; std::next(it) != p.end(); ++it)
        if (SkippedByTreeWalk(it->string()))
            return false;
    return true;
}

std::set<std::string> toSend(const TreeSnapshot& before, const TreeSnapshot& after)
{
    std::set<std::string> out;
    // A file that is gone counts as changed but has no bytes to send, hence the look into the
    // later snapshot.
    for (const std::string& name : changedFiles(before, after))
        if (after.count(name) && sentByUpload(name))
            out.insert(name);
    return out;
}

namespace {

// The session as a RemoteSite that notes the local file of every put.
struct NotingSite : SessionSite {
    using SessionSite::SessionSite;
    std::set<std::string> sent;  // native local paths
    void putFile(const std::string& localPath, const std::string& remoteName,
                 const ftp::FtpSession::SendProgress& progress = {}) override
    {
        // Noted before the put, so a refused attempt is in the set too, and a retry adds no second
        // entry.
        sent.insert(localPath);
        SessionSite::putFile(localPath, remoteName, progress);
    }
};

}  // namespace

std::set<std::string> uploadSample(ftp::FtpSession& session, QuietHost& host, const fs::path& folder,
                                   const std::string& remote)
{
    // The directory id and the cancel flag are shared beyond this call; a cancel left by an
    // earlier run must not carry into this one.
    CopyDirID() = 1;
    CancelCopy() = false;
    NotingSite site(session);
    const std::string local = paths::withTrailingSeparator(paths::fromNative(folder.string()));
    const std::string target = remote + "/sample";
    {
        UploadEngine engine(site, host);
        engine.ResetCopyFlags(host.db, "", 0);
        // The chain stops at the first step that fails. The order matters: a group of files goes
        // into the folder entered last.
        bool through = engine.EnterRemoteDirectory(remote, "sample") && engine.CopyFileGroup(local, "*.htm", false) &&
                       engine.CopyFileGroup(local, "*.jpg", false) && engine.CopyDirectoryTree(target, local);
        // The delete check goes by rows the run did not flag, so after a run cut short it would
        // take unvisited files for vanished ones.
        if (through)
            engine.DeleteRemovedFiles(target);
        engine.ResetCopyFlags(host.db, "", 1);
        // The search files are a pass of their own, under search value 1, and start again from the
        // top folder because the tree walk has moved on.
        through = through && engine.EnterRemoteDirectory(remote, "sample") &&
                  engine.EnterRemoteDirectory(target, "flatfiledb") &&
                  engine.CopyFileGroup(local + "FlatFileDb/", "*.*", true);
        if (through)
            engine.DeleteRemovedFiles(target);
        // A box counts as failure even if the steps went through. Messages stay in the host, so
        // one left from an earlier call makes this throw as well.
        if (!through || !host.messages.empty())
            throw std::runtime_error("the upload stopped: " + (host.messages.empty() ? "" : host.messages.front()));
    }
    std::set<std::string> out;
    // For the folder /tmp/sample, /tmp/sample/Searches/a.htm becomes Searches/a.htm, the form of
    // the snapshot's keys.
    for (const std::string& native : site.sent)
        out.insert(fs::path(native).lexically_relative(folder).generic_string());
    return out;
}

}  // namespace orv::upload::republish
