/*
 * Re-points the links in tblComponentKeywords from sub-categories to the top-level categories
 * above them. For each link it reads the category, takes the top-level code from the start of its
 * Structure, finds the RangeID that belongs to that code, and then either changes the link's
 * EntityID or deletes the link as a duplicate.
 */
#include "authoring/schema/componentkeywords.h"

#include <string>

namespace orv::schema {

namespace {

// The first `count` characters of a UTF-8 text.
std::string leadingCharacters(const std::string& text, int count)
{
    std::size_t end = 0;
    for (int i = 0; i < count && end < text.size(); ++i) {
        ++end;
        // UTF-8 continuation bytes have the form 10xxxxxx and are taken along with their lead
        // byte, so no character is cut in half. With a two-byte letter followed by "12" and a
        // count of 2, end stops at 3 bytes. A shorter text is returned whole.
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
    }
    return text.substr(0, end);
}

}  // namespace

void MoveComponentKeywordsToTop(dao::Database& db)
{
    // Declared outside the try so that only the opening is covered: a table-not-found error from
    // the lookups inside the loop is still thrown.
    dao::Recordset links;
    try {
        links = db.openRecordset("Select * from tblComponentKeywords");
    } catch (const dao::Error& e) {
        if (e.number() == dao::errc::TableNotFound)
            return;  // no table yet: nothing to move
        throw;
    }

    for (; !links.eof(); links.moveNext()) {
        const dao::Value entityId = links.field("EntityID");
        dao::Recordset category = db.openRecordset("SELECT * FROM tblSubRange WHERE RangeID = ?", {entityId},
                                                   dao::RecordsetType::Snapshot);
        if (category.eof())
            continue;
        const dao::Value parentId = category.field("ParentID");
        // A Null ParentID does not count as top-level; such a category goes on to the lookup by
        // code.
        if (!parentId.isNull() && parentId.toInt() == 0)
            continue;  // a top-level category

        // A Structure of "010203" gives "01", the code of the category to move to.
        const std::string topCode = leadingCharacters(category.field("Structure").toText(), 2);
        category.close();
        dao::Recordset top = db.openRecordset("SELECT * FROM tblSubRange WHERE Structure = ?", {dao::Value(topCode)},
                                              dao::RecordsetType::Snapshot);
        const dao::Value topId = top.field("RangeID");  // no top-level row: error 3021
        top.close();

        const dao::Value componentId = links.field("ComponentId");
        const dao::Value wordId = links.field("WordID");
        // Looked up before the link is changed; afterwards the link would find itself and be
        // deleted as its own duplicate.
        dao::Recordset same = db.openRecordset(
            "Select * from tblComponentKeywords where EntityID = ? and ComponentID = ? and WordID = ?",
            {topId, componentId, wordId}, dao::RecordsetType::Snapshot);
        const bool alreadyOnTop = !same.eof();
        same.close();
        if (alreadyOnTop) {
            links.deleteRecord();
        } else {
            links.edit();
            links.setField("EntityID", topId);
            links.update();
        }
    }
}

}  // namespace orv::schema
