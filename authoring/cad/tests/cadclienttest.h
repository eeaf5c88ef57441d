#pragma once

// A catalogue with one item "00_1A" in category "Lamps" (C:\Cat\Lamps),
// the CAD automation service on the test program's own bus with a host of
// the test's choice (CadClientTest: a recording host), and the scripted
// CAD-side client (busclient.h).

#include <memory>

#include <QDBusConnection>

#include "authoring/cad/dataservice.h"
#include "authoring/cad/ddecommands.h"
#include "authoring/cad/tests/busclient.h"
#include "authoring/cad/tests/cadhost.h"
#include "authoring/keywords/tests/catalogue.h"
#include "platform/bus/privatebus.h"
#include "platform/bus/sessionbus.h"

namespace orv::cad::testing {

// Arguments of the member types: n 16-bit, i 32-bit, d double.
inline QVariant n(int v)
{
    return QVariant::fromValue(static_cast<short>(v));
}

inline QVariant i(int v)
{
    return QVariant::fromValue(v);
}

inline QVariant d(double v)
{
    return QVariant::fromValue(v);
}

// The seven values of a snap point (Px .. Vz, R): base, base + 1, ...
inline QVariantList pointValues(double base)
{
    QVariantList out;
    for (int k = 0; k < 7; ++k)
        out << d(base + k);
    return out;
}

// The recording host whose queue step 3000 also loads the matrix.
class InsertingHost : public RecordingHost {
public:
    void SetUpInsert() override
    {
        RecordingHost::SetUpInsert();
        CadLinkHost::SetUpInsert();
    }
};

template <class Host>
class CadClientFixture : public orv::testing::CatalogueDbTest {
protected:
    static void SetUpTestSuite() { bus = new bus::testing::PrivateBus(); }
    static void TearDownTestSuite()
    {
        delete bus;
        bus = nullptr;
    }

    CadClientFixture()
    {
        core::cadLink().AutomationMode = 1;
        core::cadLink().AcadVersion = 13;
        paths::createDirectory("C:\\Cat\\Lamps");
        paths::createDirectory("C:\\Cat\\Lamps\\AcadR13");
        lamps = category("Lamps", "01");
        itemId = item(lamps, "1A");
        setDbName(itemId, "00_1A");
        core::appState().CurrentItem.ItemProductID = itemId;
        core::appState().CurrentItem.ItemDbName = "00_1A";
        categories::CurrentRange().CurrentRangeID = lamps;
        categories::CurrentRange().CurrentRangePath = "C:\\Cat\\Lamps";
        connection = orv::bus::sessionBus(ServiceName());
        service = std::make_unique<DataInterfaceService>(host, connection);
    }
    ~CadClientFixture() override
    {
        service.reset();
        setDdeLink(nullptr);
        QDBusConnection::disconnectFromBus(ServiceName());
    }
    void SetUp() override { ASSERT_TRUE(service->start()); }

    static QString ServiceName() { return QStringLiteral("orv-test-cad-service"); }

    void setDbName(std::int32_t product, const std::string& name)
    {
        auto rs = db.openRecordset("SELECT * FROM tblProduct WHERE ProductID = ?", {product});
        rs.edit();
        rs.setField("DbName", name);
        rs.update();
    }

    // The reply's arguments of a member call (empty for an error reply, whose
    // name is in `error`).
    QVariantList call(const QString& member, const QVariantList& args = {}, QString* error = nullptr)
    {
        Call c(bus->address(), member, args);
        if (!spinUntil([&] { return c.done(); }))
            return {QStringLiteral("<no answer>")};
        if (c.reply().type() != QDBusMessage::ReplyMessage) {
            if (error)
                *error = c.reply().errorName();
            return {};
        }
        return c.reply().arguments();
    }

    static inline bus::testing::PrivateBus* bus = nullptr;
    Host host;
    QDBusConnection connection{QString()};
    std::unique_ptr<DataInterfaceService> service;
    std::int32_t lamps = 0;
    std::int32_t itemId = 0;
};

using CadClientTest = CadClientFixture<InsertingHost>;

}  // namespace orv::cad::testing
