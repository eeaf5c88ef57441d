/*
 * Stores search state 2 once the base set-up has made the catalogue database ready.
 */
#include "authoring/mainwindow/tests/panelfixture.h"

#include "authoring/schema/params.h"

namespace orv::mainwindow::testing {

void PanelTest::SetUp()
{
    WindowTest::SetUp();
    schema::Params(db).write(schema::params::SeekmillState, 2);
}

}  // namespace orv::mainwindow::testing
