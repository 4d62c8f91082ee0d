// The generated discovery messages: the datagram schema and the in-process
// protocol, both in namespace k52::discovery.
#pragma once

#include "proto_discovery/discovery.pb.h"
#include "publish_reply.pb.h"

namespace disc = k52::discovery;
