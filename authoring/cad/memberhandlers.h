#pragma once

#include "authoring/cad/commandpump.h"
#include "authoring/cad/dataservice.h"

namespace orv::cad {

// Gives the service the handlers of the data members (datamembers.h), the
// insert records (insertrecords.h), the snap geometry (snapmembers.h) and
// the render materials (rendermembers.h).
void addMemberHandlers(DataInterfaceService& service, CadLinkHost& host);

}  // namespace orv::cad
