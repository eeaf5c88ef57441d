#pragma once

// The moments this program has lent its current catalogue: work of its own
// has closed catDb() for an exclusive open, or moves it through other
// catalogues, and gives the event loop turns meanwhile. What comes in from
// outside in those turns (a CAD automation call) must not run on the
// catalogue then: it would answer from a closed handle or from another
// catalogue, or write there. The automation service consults the state
// (cad::DataInterfaceService, invariant 8) and lets such a call wait until
// the catalogue is back.
//
// Invariants:
//  (1) Every piece of work that closes or moves catDb() across a turn of the
//      event loop lends the catalogue for that time, and only these do: the
//      keyword build (the Publish tab's and the unattended publish's), from
//      just before its handles are closed until they are open again; the
//      upgrade run, from its start to its end (its re-selection included);
//      the catalogue switch, from its start until the new catalogue is open
//      or the switch has given up. The other exclusive opens (the Publish
//      tab's, the organiser's) replace the handle between two statements,
//      and Copy Keywords to Master opens no database.
//  (2) Lendings nest; the innermost names the work.
//  (3) While a CatalogueRefused scope stands, catDb() raises 3218: work that
//      could not have the catalogue before its deadline fails as it does
//      when another program holds the catalogue past it.
//
// Everything here is used from the user-interface thread only.

#include <optional>
#include <string>

namespace orv::core {

class CatalogueLent {
public:
    // `work` names the work for the messages ("keyword build"): a text that
    // outlives the scope (a literal).
    explicit CatalogueLent(const char* work);
    ~CatalogueLent();
    CatalogueLent(const CatalogueLent&) = delete;
    CatalogueLent& operator=(const CatalogueLent&) = delete;

private:
    const char* outer_;
};

// The work the catalogue is lent to now (the innermost lending), nullptr
// when it is not lent.
const char* catalogueLentTo();

// While it lives, every call of catDb() raises 3218 "Could not update;
// currently locked. (<why>)" (invariant 3); without a reason (nullopt) it
// lifts an outer refusal for its time (the windows a member opens). Scopes
// nest; the innermost stands.
class CatalogueRefused {
public:
    explicit CatalogueRefused(std::optional<std::string> why);
    ~CatalogueRefused();
    CatalogueRefused(const CatalogueRefused&) = delete;
    CatalogueRefused& operator=(const CatalogueRefused&) = delete;

    // The reason of the innermost scope, nullptr when none refuses.
    static const std::string* now();

private:
    std::optional<std::string> why_;
    const CatalogueRefused* outer_;
};

// The reason a refusal gives while the catalogue is lent to `work`.
std::string lentReason(const char* work);

}  // namespace orv::core
