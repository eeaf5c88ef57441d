#include "authoring/app/sample/samplecatalogue.h"
#include "authoring/app/sample/sampleassets.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <deque>
#include <iterator>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <vector>

#include <unistd.h>


#include "authoring/app/installation.h"
#include "authoring/attachments/documents.h"
#include "authoring/attachments/downloads.h"
#include "authoring/categories/companies.h"
#include "authoring/categories/currentrange.h"
#include "authoring/categories/rangeadd.h"
#include "authoring/categories/rangecodes.h"
#include "authoring/components/componentchoices.h"
#include "authoring/components/componentnames.h"
#include "authoring/components/materialeditor.h"
#include "authoring/components/materialscode.h"
#include "authoring/core/appstate.h"
#include "authoring/core/newcatalogue.h"
#include "authoring/items/itemrecords.h"
#include "authoring/items/itemsave.h"
#include "authoring/keywords/dictionary.h"
#include "authoring/keywords/keywordlinks.h"
#include "authoring/publishing/publishcatalogue.h"
#include "authoring/schema/owners.h"
#include "authoring/schema/blank.h"
#include "authoring/schema/params.h"
#include "authoring/settings/priceunits.h"
#include "platform/dao/database.h"
#include "platform/dao/recordset.h"
#include "platform/paths/paths.h"
#include "platform/testsupport/silentwav.h"
#include "platform/ui/prompter.h"

namespace orv::app::sample {

namespace fs = std::filesystem;

namespace {

// The dictionary: nouns (product words), parts (component words), rooms
// (area words) and styles (descriptive words).
constexpr std::string_view Nouns[] = {"lamp", "chair", "table", "shelf", "sofa", "desk", "bed", "stool",
                                      "bench", "cabinet", "wardrobe", "mirror", "rug", "cushion", "clock", "vase",
                                      "bookcase", "dresser", "sideboard", "armchair", "ottoman", "lantern",
                                      "curtain", "basket"};
constexpr std::string_view Parts[] = {"leg", "top", "shade", "base", "frame", "drawer",
                                      "door", "seat", "handle", "arm", "cover", "bulb"};
constexpr std::string_view Styles[] = {"oak", "steel", "modern", "pine", "walnut", "brass", "glass",
                                       "leather", "rustic", "classic", "chrome", "linen", "velvet", "marble",
                                       "teak", "rattan", "copper", "ceramic", "vintage", "minimalist"};
// The top categories, each with its directory and room word.
struct Room {
    const char* name;
    const char* directory;
    std::string_view word;
};
constexpr Room Rooms[] = {{"Living Room", "living", "lounge"},   {"Bedroom", "bedroom", "bedroom"},
                          {"Kitchen", "kitchen", "kitchen"},     {"Dining Room", "dining", "dining"},
                          {"Home Office", "office", "office"},   {"Garden", "garden", "garden"},
                          {"Hallway", "hallway", "hallway"},     {"Bathroom", "bathroom", "bathroom"},
                          {"Nursery", "nursery", "nursery"},     {"Study", "study", "study"}};
constexpr const char* Collections[] = {"Harbour", "Meadow", "Linden", "Alder", "Brook", "Heath",
                                       "Willow", "Fern", "Cedar", "Maple", "Rowan", "Hazel"};
// The materials the components offer: a name and a colour each.
struct Finish {
    const char* name;
    std::uint8_t red, green, blue;
};
constexpr Finish Finishes[] = {{"Natural oak", 196, 152, 98},  {"Dark walnut", 94, 62, 40},
                               {"Brushed steel", 170, 174, 178}, {"Polished brass", 205, 170, 80},
                               {"Chalk white", 240, 238, 230}, {"Charcoal", 54, 54, 58},
                               {"Sage green", 150, 170, 140},  {"Navy blue", 40, 52, 90}};

// The editor's kinds (TypeSel): an item (components optional) and a film.
constexpr int ItemKind = 1;
constexpr int FilmKind = 7;

std::string capitalised(std::string word)
{
    if (!word.empty())
        word[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(word[0])));
    return word;
}

std::string windowsPath(const fs::path& native)
{
    return paths::fromNative(native.string());
}

// The current catalogue's Documents and DownLoad folders.
fs::path documentsFolder()
{
    return paths::toNative(attachments::documentsDirectory());
}
fs::path downloadFolder()
{
    return paths::toNative(attachments::downloadDirectory());
}

// The author at the keyboard: picks the file the generator names next, and
// stops the making at any box a routine raises (its refusals and the
// failures it reports itself are boxes).
class SampleAuthor final : public ui::Prompter {
public:
    void pick(const fs::path& file) { picks_.push_back(windowsPath(file)); }

    // Throws with the text of the first box raised since the last check.
    void check(const std::string& step)
    {
        picks_.clear();
        if (!said_.empty()) {
            const std::string text = said_.front();
            said_.clear();
            throw std::runtime_error(step + ": " + text);
        }
    }

    ui::Answer message(const ui::MessageRequest& request) override
    {
        said_.push_back(request.text);
        return ui::Answer::Cancel;
    }
    ui::InputResult input(const ui::InputRequest& request) override
    {
        said_.push_back(request.prompt);
        return {};
    }
    std::optional<ui::FileResult> file(const ui::FileRequest&) override
    {
        if (picks_.empty()) {
            said_.push_back("a file was asked for that the sample does not have");
            return std::nullopt;
        }
        ui::FileResult chosen;
        chosen.fullPath = picks_.front();
        chosen.fileTitle = paths::fileName(chosen.fullPath);
        picks_.pop_front();
        return chosen;
    }
    std::optional<std::int32_t> colour(const ui::ColourRequest&) override
    {
        said_.push_back("a colour was asked for");
        return std::nullopt;
    }
    void help(const ui::HelpRequest&) override {}
    bool launch(const ui::LaunchRequest&) override
    {
        said_.push_back("a program launch was asked for");
        return false;
    }
    void endProgram(int) override { said_.push_back("the program was to end"); }

private:
    std::deque<std::string> picks_;
    std::vector<std::string> said_;
};

// The lists of the main window and the item editor that the attachment
// routines fill, and the dialogs they ask. The files the sample adds lie in
// the catalogue's Documents and DownLoad folders already, so no copy, no
// rename and no folder choice is needed.
class AttachmentDesk final : public attachments::DocumentHost,
                             public attachments::DownloadHost,
                             public attachments::DocumentQuestions,
                             public attachments::DownloadQuestions {
public:
    std::string category;  // the top category box's text
    std::int32_t product = 0;

    std::string topCategoryText() const override { return category; }
    std::int32_t selectedProductId() const override { return product; }
    std::int32_t currentProductId() const override { return product; }

    void clearDocuments() override { documents_.clear(); }
    void addDocument(const std::string& text, std::int32_t docId) override { documents_.push_back({text, docId}); }
    int documentCount() const override { return static_cast<int>(documents_.size()); }
    std::string documentText(int index) const override { return documents_.at(std::size_t(index)).first; }
    std::int32_t documentId(int index) const override { return documents_.at(std::size_t(index)).second; }
    int documentIndex() const override { return documents_.empty() ? -1 : 0; }
    void selectDocument(int) override {}
    void setDocumentButtonsEnabled(attachments::AttachLevel, bool) override {}

    void clearDownloads() override { downloads_.clear(); }
    void addDownload(const std::string& text, std::int32_t fileNo) override { downloads_.push_back({text, fileNo}); }
    int downloadCount() const override { return static_cast<int>(downloads_.size()); }
    std::string downloadText(int index) const override { return downloads_.at(std::size_t(index)).first; }
    std::int32_t downloadFileNo(int index) const override { return downloads_.at(std::size_t(index)).second; }
    int downloadIndex() const override { return downloads_.empty() ? -1 : 0; }
    void selectDownload(int) override {}
    std::string downloadDescription() const override { return {}; }
    void setDownloadDescription(const std::string&) override {}
    void setDownloadDescriptionEnabled(bool) override {}
    void setDescriptionButtonsEnabled(bool) override {}
    void setDeleteDownloadEnabled(bool) override {}

    std::optional<std::string> renameFile(const std::string&) override { return std::nullopt; }
    attachments::FileClashChoice fileClash(const attachments::FileClash&) override { return {}; }
    std::optional<std::string> previewForAdd(const std::string&, bool) override { return std::string("."); }
    void showDocument(const std::string&) override {}
    std::optional<std::string> downloadPath(const std::string&, const std::string& downloadDir) override
    {
        return downloadDir;
    }

private:
    std::vector<std::pair<std::string, std::int32_t>> documents_, downloads_;
};

// Small JPEG pictures in a few colours, in the three sizes an item has,
// encoded once into the source folder the author picks them from.
class PictureSources {
public:
    static constexpr int Colours = ItemPictureColours;
    static constexpr const char* Folders[3] = {"small", "large", "ExtraLge"};

    explicit PictureSources(const fs::path& folder)
    {
        for (int c = 0; c < Colours; ++c)
            for (int s = 0; s < 3; ++s) {
                const fs::path file = folder / ("picture" + std::to_string(c) + "_" + std::to_string(s) + ".jpg");
                writeSampleFile(file, drawItemPicture(c, s));
                paths_[std::size_t(c)][std::size_t(s)] = windowsPath(file);
            }
    }
    const std::string& path(int colour, int size) const
    {
        return paths_[std::size_t(colour % Colours)][std::size_t(size)];
    }

private:
    std::array<std::array<std::string, 3>, Colours> paths_;
};

// The sample being made: the open catalogue, the author and the desk.
class Maker {
public:
    // `sources`: a new folder for the files the author picks (the blank
    // database, the pictures, the film), removed by the caller.
    Maker(const fs::path& root, const fs::path& sources, const SampleShape& shape)
        : root_(root), sources_(sources), rng_(shape.seed), shape_(shape)
    {
    }

    SampleCatalogue make()
    {
        newCatalogue();
        {
            // What the author enters is committed in batches of items, not
            // once per row as separate sessions of ovmaker would.
            dao::BatchedTransaction batch(db(), 250);
            contacts();
            dictionary();
            materials();
            categoriesAndItems(batch);
            catalogueAttachments();
            batch.commit();
        }
        mediaFiles();
        publish();

        SampleCatalogue out;
        out.folder = root_;
        out.database = paths::toNative(core::appState().CurrentCatalogue.CatDbFullPath);
        out.searchDatabase = paths::toNative(publishing::SearchDatabaseDirectory(0));
        core::appState().CurrentCatalogue.CatDb.close();
        return out;
    }

private:
    dao::Database& db() { return core::appState().CurrentCatalogue.CatDb; }

    // Add catalogue: a copy of the blank database (with the pricing units
    // a prepared installation gives it) in the catalogue folder, then the
    // catalogue settings.
    void newCatalogue()
    {
        const std::string blank = windowsPath(sources_ / std::string(schema::StandardDbName));
        schema::buildStandardDatabase(blank);
        {
            dao::Database standard = dao::Database::open(blank, {.exclusive = true, .readOnly = false},
                                                         dao::defaultConnect());
            std::int32_t id = 1;
            for (const char* unit : StarterPriceUnits)
                utilities::StorePriceUnit(standard, false, id++, unit);
        }
        const std::string folder = windowsPath(root_);
        const std::string dbName = "catalogue.mdb";
        core::createCatalogueDatabase(blank, folder, dbName, "Orvanta Sample Catalogue");

        core::CatalogueState& c = core::appState().CurrentCatalogue;
        const auto colon = folder.find(":\\");
        c.CatName = "Orvanta Sample Catalogue";
        c.CatDrive = folder.substr(0, colon);
        c.CatDir = folder.substr(colon + 2);
        c.CatDbName = dbName;
        c.CatDbFullPath = core::catalogueDatabasePath(folder, dbName);
        c.CatMapsPath = paths::join(folder, "maps");
        schema::KeepOwnerRules();
        c.CatDb = dao::Database::open(c.CatDbFullPath, {.exclusive = true, .readOnly = false}, dao::defaultConnect());
        schema::Params params(db());
        c.CatIdent = params.read(schema::params::FilePrefix);
        params.write(schema::params::CurrencySymbol, "\xC2\xA3");
        paths::createDirectories(attachments::documentsDirectory());
        paths::createDirectories(attachments::downloadDirectory());
    }

    void contacts()
    {
        categories::ContactChange works;
        works.Name = "Orvanta Sample Works";
        works.Relationhip = "Maker";
        works.address = categories::ContactAddress{"1 Mill Lane", "", "", "Brackley", "", "England", "NN13 7AA", ""};
        works.phones = {"01280 700000", "", "", "works@orvanta.invalid"};
        const std::int32_t company = categories::AddCompany(db(), works);
        categories::ContactChange ann;
        ann.Name = "Ann Baker";
        ann.Relationhip = "Sales";
        ann.address = works.address;
        ann.phones = {"01280 700001", "07700 900001", "", "ann@orvanta.invalid"};
        categories::AddPerson(db(), company, ann);
        author_.check("contacts");
    }

    std::int32_t addWord(std::string_view spelling, std::int16_t flags)
    {
        std::string word(spelling);
        keywords::AddKeyword(db(), word, flags, 0);
        author_.check("word " + word);
        return keywords::GetWordIDForType(db(), word, flags);
    }

    void dictionary()
    {
        for (std::string_view w : Nouns)
            nouns_.push_back(addWord(w, keywords::word::Product));
        for (std::string_view w : Parts)
            parts_.push_back(addWord(w, keywords::word::Component));
        for (std::string_view w : Styles)
            styles_.push_back(addWord(w, keywords::word::Style));
        for (const Room& r : Rooms)
            rooms_.push_back(addWord(r.word, keywords::word::Area));
    }

    // The finishes, as the material editor makes a colour material: its
    // name and description typed, its colour picked, a library name from
    // the catalogue's map counter.
    void materials()
    {
        for (const Finish& f : Finishes) {
            components::MaterialRows rows;
            rows.ManuRef = f.name;
            rows.ShortDesc = f.name;
            rows.colour = components::MaterialColour{f.red, f.green, f.blue};
            // A new colour material has no library name yet: saving it
            // takes the next one.
            const components::MaterialEntry typed{.LibraryName = "", .byBitmap = false, .ManuRef = rows.ManuRef,
                                                  .ShortDesc = rows.ShortDesc, .Xdim = "", .Ydim = ""};
            if (const auto problem = components::CheckMaterialEntry(typed))
                throw std::runtime_error(std::string("material ") + f.name + ": " + problem->message);
            const std::int32_t id = components::SaveMaterialRows(db(), rows);
            author_.check(std::string("material ") + f.name);
            materials_.push_back(id);
        }
    }

    // Selects a category as the category boxes do.
    void select(std::int32_t rangeId, std::int32_t topId, const std::string& name, const std::string& path)
    {
        categories::CurrentRangeState& current = categories::CurrentRange();
        current.CurrentRangeID = rangeId;
        current.TopRangeID = topId;
        current.CurrentRangeName = name;
        current.CurrentRangePath = path;
        auto row = db().openRecordset("SELECT LocationID, Structure FROM tblSubRange WHERE RangeID = ?",
                                      {dao::Value(rangeId)}, dao::RecordsetType::Snapshot);
        current.CurrentLocationID = row.eof() ? 0 : row.field("LocationID").toInt();
        current.CurrentRangeStructure = row.eof() ? std::string() : row.field("Structure").toText();
        desk_.category = name;
    }

    categories::NewCategory addCategory(std::string_view parentCode, std::int32_t parentId, const std::string& path,
                                        const std::string& name)
    {
        const categories::NewCategory made = categories::CreateCategory(db(), parentCode, parentId, path, "", name);
        author_.check("category " + name);
        if (!made.created)
            throw std::runtime_error("category " + name + " was not made");
        return made;
    }

    // A page in the Documents folder, added at the level as the author adds
    // it; returns its file name.
    std::string addDocument(attachments::AttachLevel level, const std::string& title)
    {
        const std::string name = "guide" + std::to_string(++documents_) + ".htm";
        writeSampleFile(documentsFolder() / name,
                   "<HTML><HEAD><META charset=\"utf-8\"><TITLE>" + title + "</TITLE></HEAD><BODY><H1>" + title +
                       "</H1><P>Care and assembly notes.</P></BODY></HTML>\r\n");
        attachFile(level, name, true);
        return name;
    }

    // A product sheet in the DownLoad folder, added at the level.
    void addDownload(attachments::AttachLevel level, const std::string& title)
    {
        const std::string name = "sheet" + std::to_string(++downloads_) + ".txt";
        writeSampleFile(downloadFolder() / name,
                   title + "\r\nDimensions, materials and care.\r\n");
        attachFile(level, name, false);
    }

    void attachFile(attachments::AttachLevel level, const std::string& name, bool document)
    {
        if (document) {
            author_.pick(documentsFolder() / name);
            attachments::AddDocumentFile(db(), desk_, level, desk_);
        } else {
            author_.pick(downloadFolder() / name);
            attachments::AddDownloadFile(db(), desk_, level, desk_);
        }
        author_.check(name);
    }

    // Top categories (rooms) with their room word, a component, a document
    // and a download; below each, collections holding the items.
    void categoriesAndItems(dao::BatchedTransaction& batch)
    {
        const int leaves = std::max(4, std::min(200, shape_.items / 20));
        const int tops = std::min<int>(static_cast<int>(std::size(Rooms)), std::max(2, leaves / 4));
        const std::string folder = windowsPath(root_);
        struct Leaf {
            std::int32_t id, top;
            std::string name, path;
            int room;
        };
        std::vector<Leaf> leafList;
        for (int t = 0; t < tops; ++t) {
            const Room& room = Rooms[t];
            const std::string topPath = paths::join(folder, room.directory);
            const categories::NewCategory top = addCategory(categories::TopLevelCode, 0, topPath, room.name);
            select(top.rangeId, top.rangeId, room.name, topPath);
            keywords::AddEntityKeywordLink(db(), keywords::KeywordLink::tblKeywordRange, top.rangeId,
                                           rooms_[std::size_t(t)], 0);
            addDocument(attachments::AttachLevel::Category, std::string(room.name) + " guide");
            addDownload(attachments::AttachLevel::Category, std::string(room.name) + " price list");
            topComponent(top.rangeId, t);
            const std::string code = categories::CurrentRange().CurrentRangeStructure;
            for (int l = t; l < leaves; l += tops) {
                const int n = l / tops;
                std::string name = Collections[std::size_t(n) % std::size(Collections)];
                std::string directory = name;
                if (n >= static_cast<int>(std::size(Collections))) {
                    name += " " + std::to_string(n / std::size(Collections) + 1);
                    directory += std::to_string(n / std::size(Collections) + 1);
                }
                std::transform(directory.begin(), directory.end(), directory.begin(),
                               [](unsigned char ch) { return char(std::tolower(ch)); });
                const std::string path = paths::join(topPath, directory);
                const categories::NewCategory sub = addCategory(code, top.rangeId, path, name + " Collection");
                leafList.push_back({sub.rangeId, top.rangeId, name + " Collection", path, t});
            }
        }
        const PictureSources pictures(sources_);
        std::uniform_int_distribution<int> share(0, 99), price(5, 2000), size(20, 240);
        std::uniform_int_distribution<std::size_t> style(0, std::size(Styles) - 1);
        for (int i = 0; i < shape_.items; ++i) {
            const Leaf& leaf = leafList[std::size_t(i) % leafList.size()];
            const int inLeaf = i / static_cast<int>(leafList.size());
            select(leaf.id, leaf.top, Rooms[leaf.room].name, leaf.path);
            const std::size_t noun = std::size_t(i) % std::size(Nouns);
            const std::size_t s = style(rng_);
            const bool film = i == 0;
            const bool sound = i == 1;
            const bool withComponent = !film && share(rng_) < 30;
            const std::string name = capitalised(std::string(Styles[s])) + " " + std::string(Nouns[noun]);
            char partNo[16];
            std::snprintf(partNo, sizeof partNo, "OV-%05d", i + 1);

            const std::int32_t id =
                addItem(partNo, film ? "Film: " + name : name, film ? FilmKind : ItemKind,
                        {std::to_string(size(rng_)), std::to_string(size(rng_)), std::to_string(size(rng_))},
                        price(rng_));
            desk_.product = id;
            items::SaveLongDescription(db(), "A " + std::string(Styles[s]) + " " + std::string(Nouns[noun]) +
                                                 " for the " + std::string(Rooms[leaf.room].word) + ".",
                                       id);
            // Its words: the noun, a style tied to it, and the room.
            keywords::AddEntityKeywordLink(db(), keywords::KeywordLink::tblKeywordDescribes, id, nouns_[noun], 0);
            keywords::AddEntityKeywordLink(db(), keywords::KeywordLink::tblKeywordDescribes, id, styles_[s], 0);
            keywords::AddProdStyleLink(db(), id, nouns_[noun], styles_[s]);
            keywords::AddEntityKeywordLink(db(), keywords::KeywordLink::tblKeywordDescribes, id,
                                           rooms_[std::size_t(leaf.room)], 0);
            if (withComponent) {
                components::AddComponentOptions(db(), leaf.top, id,
                                                static_cast<std::int16_t>(componentOfTop_.at(leaf.top)));
                author_.check("component of " + name);
            }
            const std::string stem = dbName_;
            if (film) {
                const fs::path source = sources_ / "film.avi";
                writeSampleFile(source, drawFilm(36));
                items::SaveMovieFile(db(), leaf.path, stem, id, windowsPath(source));
                // The film's small picture, its tile in the item lists.
                items::ReplaceItemFile(paths::join(leaf.path, PictureSources::Folders[0]), stem, pictures.path(int(s), 0));
            } else {
                for (int p = 0; p < 3; ++p)
                    items::ReplaceItemFile(paths::join(leaf.path, PictureSources::Folders[p]), stem,
                                           pictures.path(int(s) + i / int(std::size(Nouns)), p));
            }
            if (sound) {
                writeSampleFile(documentsFolder() / "chime.wav",
                           orv::testing::silentWav(8000));
                attachFile(attachments::AttachLevel::Item, "chime.wav", true);
            }
            // The first two items of every collection carry a page and a
            // product sheet; a quarter of the others one or the other.
            if (inLeaf < 2 || share(rng_) < 25)
                addDocument(attachments::AttachLevel::Item, name + " guide");
            if (inLeaf < 2 || share(rng_) < 25)
                addDownload(attachments::AttachLevel::Item, name + " product sheet");
            batch.step();
        }
    }

    // One component of a top category, named after a part word (which it
    // also carries as its keyword), offering three finishes, the first the
    // default.
    void topComponent(std::int32_t top, int t)
    {
        const std::size_t part = std::size_t(t) % std::size(Parts);
        const components::AddedComponent added =
            components::AddComponentRecord(db(), top, capitalised(std::string(Parts[part])));
        if (added.result != components::ComponentChange::Done)
            throw std::runtime_error("component of category " + std::to_string(top) + " was not made");
        keywords::AddEntityKeywordLink(db(), keywords::KeywordLink::tblComponentKeywords, top, parts_[part],
                                       added.ComponentID);
        for (int m = 0; m < 3; ++m)
            components::OfferChoiceForComponent(db(), top, materials_[std::size_t(t + m) % materials_.size()],
                                                added.ComponentID);
        components::MakeDefaultOffer(db(), added.ComponentID, top, materials_[std::size_t(t) % materials_.size()]);
        author_.check("component");
        componentOfTop_[top] = added.ComponentID;
    }

    // Saves a new item as the item editor's Update does: the file name
    // counter steps, the item's row in the current category, its price.
    std::int32_t addItem(const std::string& partNo, const std::string& name, int typeSel,
                         const std::array<std::string, 3>& sizes, int price)
    {
        schema::Params params(db());
        dbName_ = core::appState().CurrentCatalogue.CatIdent + params.textValue(schema::params::ProductNumber).value();
        std::int32_t id = -1;
        items::IncrementProductNumber(db());
        items::SaveProductRecord(db(), partNo, name, items::StoredKind(typeSel), dbName_, sizes[0], sizes[1],
                                 sizes[2], 0, id);
        author_.check("item " + name);
        // The price typed in pounds and pence, in the unit "each", stored as
        // the editor's Update stores it.
        const std::string typed = std::to_string(price - 1) + ".99";
        if (items::SaveItemPrice(db(), id, typed, eachUnit()) != items::ItemPriceSave::Saved)
            throw std::runtime_error("price of " + name + " was not saved");
        return id;
    }

    // The UnitsID of the pricing unit "each", as the editor's unit list
    // gives it.
    std::int32_t eachUnit()
    {
        if (!eachUnit_) {
            for (const utilities::PriceUnit& unit : utilities::PriceUnits(db()))
                if (unit.UnitsDescription == "each")
                    eachUnit_ = unit.UnitsID;
            if (!eachUnit_)
                throw std::runtime_error("the catalogue has no pricing unit \"each\"");
        }
        return *eachUnit_;
    }

    void catalogueAttachments()
    {
        desk_.product = 0;
        addDocument(attachments::AttachLevel::Catalogue, "About the Orvanta sample");
        addDownload(attachments::AttachLevel::Catalogue, "Orvanta price list");
    }

    // The logos, the splash picture and the credits page, where the viewer
    // looks for them.
    void mediaFiles()
    {
        writeSampleFile(root_ / "logo1.jpg", drawLogo(1));
        writeSampleFile(root_ / "logo2.jpg", drawLogo(2));
        writeSampleFile(root_ / "_splash.jpg", drawSplash());
        writeSampleFile(documentsFolder() / "credits" / "credits.htm", creditsPage());
    }

    // The Publish tab's two builds in their order: Build Publishing
    // Recordset (the contacts page and the list pages), then Build Keyword
    // Tables through the search-index builder control. A question either
    // build would ask stops the making.
    void publish()
    {
        const publishing::PublishResult result = publishing::PublishCatalogue();
        if (!result.published)
            throw std::runtime_error(result.failure);
        author_.check("publishing");
    }

    fs::path root_;
    fs::path sources_;
    std::mt19937 rng_;
    SampleShape shape_;
    SampleAuthor author_;
    ui::ScopedPrompter useAuthor_{author_};
    AttachmentDesk desk_;
    std::vector<std::int32_t> nouns_, parts_, styles_, rooms_, materials_;
    std::map<std::int32_t, std::int32_t> componentOfTop_;
    std::string dbName_;
    std::optional<std::int32_t> eachUnit_;
    int documents_ = 0, downloads_ = 0;
};

// A new folder of this process below `base`; nothing when none can be made.
fs::path newWorkFolder(const fs::path& base)
{
    std::error_code ec;
    for (int n = 0; n < 100; ++n) {
        const fs::path folder = base / ("orv-sample-" + std::to_string(::getpid()) + "-" + std::to_string(n));
        if (fs::create_directory(folder, ec))
            return folder;
    }
    return {};
}

// A new folder on the machine's memory file system, or nothing when there
// is none with room for a sample.
fs::path scratchFolder()
{
    const fs::path memory = "/dev/shm";
    std::error_code ec;
    if (!fs::is_directory(memory, ec) || fs::space(memory, ec).available < (std::uintmax_t(1) << 30) || ec)
        return {};
    return newWorkFolder(memory);
}

// Copies a folder's tree, keeping every file's modification time (the
// attachment routines recognise a file added again by its time and size).
void copyTree(const fs::path& from, const fs::path& to)
{
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
        const fs::path target = to / entry.path().lexically_relative(from);
        if (entry.is_directory()) {
            fs::create_directories(target);
        } else {
            fs::copy_file(entry.path(), target, fs::copy_options::overwrite_existing);
            fs::last_write_time(target, entry.last_write_time());
        }
    }
}

}  // namespace

SampleCatalogue makeSampleCatalogue(const fs::path& folder, const SampleShape& shape)
{
    if (shape.items < 1)
        throw std::runtime_error("the item count must be 1 or more");
    fs::path root = fs::absolute(folder).lexically_normal();
    if (root.filename().empty())  // "sample/"
        root = root.parent_path();
    // An earlier sample goes whole (Add catalogue makes a new folder); a
    // folder holding anything else is left alone.
    if (fs::exists(root) && !fs::is_empty(root) && !fs::exists(root / "catalogue.mdb"))
        throw std::runtime_error(root.string() + " holds other files; give a new or empty folder");
    fs::remove_all(root);
    fs::create_directories(root.parent_path());

    core::AppState& state = core::appState();
    struct Restore {
        core::AppState& state;
        core::CatalogueState catalogue;
        categories::CurrentRangeState range;
        ~Restore()
        {
            state.CurrentCatalogue = std::move(catalogue);
            categories::CurrentRange() = range;
        }
    } restore{state, state.CurrentCatalogue, categories::CurrentRange()};
    state.CurrentCatalogue = {};

    // The authoring routines sync every file and commit they make, which a
    // throwaway sample does not need and a busy disk makes slow: where the
    // machine has a memory file system the sample is made there and copied
    // into place (its rows hold only paths relative to its folder).
    struct RemoveAfter {
        fs::path folder;
        ~RemoveAfter()
        {
            std::error_code ec;
            if (!folder.empty())
                fs::remove_all(folder, ec);
        }
    };
    const RemoveAfter scratch{scratchFolder()};
    const RemoveAfter sources{newWorkFolder(scratch.folder.empty() ? fs::temp_directory_path() : scratch.folder)};
    if (sources.folder.empty())
        throw std::runtime_error("no folder for the sample's source files");
    SampleCatalogue out =
        Maker(scratch.folder.empty() ? root : scratch.folder / root.filename(), sources.folder, shape).make();
    if (!scratch.folder.empty()) {
        const fs::path made = scratch.folder / root.filename();
        copyTree(made, root);
        out.database = root / out.database.lexically_relative(made);
        out.searchDatabase = root / out.searchDatabase.lexically_relative(made);
        out.folder = root;
    }
    // The viewer's help pages, as a release carries them beside the viewer.
    fs::create_directories(root / "_ovview_");
    for (const fs::directory_entry& page : fs::directory_iterator(ORV_VIEWER_HELP_DIR))
        fs::copy_file(page.path(), root / "_ovview_" / page.path().filename(), fs::copy_options::overwrite_existing);
    return out;
}

}  // namespace orv::app::sample
