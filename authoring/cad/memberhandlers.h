#pragma once

#include "authoring/cad/commandpump.h"
#include "authoring/cad/dataservice.h"

namespace orv::cad {

// Gives the service the handlers of the data members (datamembers.h) and
// of the insert records (insertrecords.h).
void addMemberHandlers(DataInterfaceService& service, CadLinkHost& host);

}  // namespace orv::cad
