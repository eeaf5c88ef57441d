/*
 * Puts the entries built by the query routines into list boxes, always reading from the current
 * catalogue. The entries are complete before the list is touched, so a query that throws leaves
 * the box as it was. Two of the routines clear the box first; the others append, which lets a
 * caller stack several groups of words in one list by the order of its calls.
 */
#include "authoring/keywords/keywordlistsui.h"

#include <QListWidget>

#include "authoring/categories/currentrange.h"
#include "authoring/core/appstate.h"
#include "authoring/core/listfill.h"

namespace orv::keywords {

void FillKeywordList(QListWidget& list, int Flags)
{
    // The type is narrowed to 16 bits for the query, so Flags has to fit that range.
    const core::ListEntries entries = KeywordListEntries(core::catDb(), static_cast<std::int16_t>(Flags));
    list.clear();
    core::addEntries(list, entries);
}

void FillInheritedRangeKeywords(std::int32_t RangeID, QListWidget& list, int Flags)
{
    core::addEntries(list, InheritedRangeKeywordEntries(core::catDb(), RangeID, static_cast<std::int16_t>(Flags)));
}

void FillEntityKeywordList(std::int32_t EntityID, QListWidget& list, int Flags, KeywordLink LinkTable,
                           std::int32_t ComponentID)
{
    core::addEntries(list, EntityKeywordEntries(core::catDb(), EntityID, static_cast<std::int16_t>(Flags),
                                                LinkTable, ComponentID));
}

void ListWordsOfMeaning(QListWidget& list, std::int32_t WordNum)
{
    const core::ListEntries entries = WordsOfMeaningEntries(core::catDb(), WordNum);
    list.clear();
    core::addEntries(list, entries);
}

void FillRangeCompStyleWords(std::int32_t RangeID, std::int32_t ComponentID, QListWidget& list, bool OwnPlain)
{
    // The top-level category is read at the moment of the call, so it has to be current for the
    // category shown before the list is filled.
    core::addEntries(list, RangeCompStyleEntries(core::catDb(), RangeID, ComponentID, OwnPlain,
                                                 categories::CurrentRange().TopRangeID));
}

void AddProductCompStyleWords(std::int32_t ComponentID, QListWidget& list)
{
    core::addEntries(list,
                     ComponentDescriptionEntries(core::catDb(), ComponentID, categories::CurrentRange().TopRangeID));
}

void FillProductCompStyleWords(std::int32_t ProductID, std::int32_t ComponentID, QListWidget& list)
{
    core::addEntries(list, ProductCompStyleEntries(core::catDb(), ProductID, ComponentID));
}

}  // namespace orv::keywords
