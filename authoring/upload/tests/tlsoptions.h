#pragma once

// A session's options for a TLS test server: its port, TLS required, its
// authority trusted.

#include "platform/ftp/ftpsession.h"
#include "platform/ftp/tests/tlsftpserver.h"

namespace orv::testing {

inline ftp::Options secureOptions(const TlsFtpTestServer& server)
{
    ftp::Options o;
    o.port = server.port();
    o.requireTls = true;
    o.caFile = server.caFile();
    return o;
}

}  // namespace orv::testing
