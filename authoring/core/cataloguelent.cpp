/*
 * Two chains of nested scopes, each headed by a static pointer: a constructor saves the old head
 * and the destructor puts it back. Scopes must therefore end in the reverse order of their
 * creation.
 */
#include "authoring/core/cataloguelent.h"

namespace orv::core {

namespace {

const char*& lentTo()
{
    static const char* work = nullptr;
    return work;
}

const CatalogueRefused*& refusal()
{
    static const CatalogueRefused* innermost = nullptr;
    return innermost;
}

}  // namespace

CatalogueLent::CatalogueLent(const char* work) : outer_(lentTo())
{
    lentTo() = work;
}

CatalogueLent::~CatalogueLent()
{
    lentTo() = outer_;
}

const char* catalogueLentTo()
{
    return lentTo();
}

CatalogueRefused::CatalogueRefused(std::optional<std::string> why) : why_(std::move(why)), outer_(refusal())
{
    refusal() = this;
}

CatalogueRefused::~CatalogueRefused()
{
    refusal() = outer_;
}

const std::string* CatalogueRefused::now()
{
    const CatalogueRefused* innermost = refusal();
    // Looks at the innermost scope alone: one without a reason yields nullptr even when an outer
    // scope has one.
    return innermost != nullptr && innermost->why_ ? &*innermost->why_ : nullptr;
}

std::string lentReason(const char* work)
{
    return std::string("The catalogue is in use by this program's ") + work + ".";
}

}  // namespace orv::core
