#pragma once

#include "platform/HttpTransport.h"

// The network module's entry: transfers over Qt Network. Programs that have the network code
// built in (tests, benchmarks) hand it to HttpCli::setNetworkBuiltIn.
extern "C" Q_DECL_EXPORT HttpNetwork* kestravaNewHttpNetwork(QObject* parent);
