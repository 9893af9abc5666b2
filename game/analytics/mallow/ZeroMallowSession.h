#pragma once

#include "game/analytics/mallow/MallowSession.h"

namespace Mallow::Events {

/// The start-up session: its length is always zero.
class ZeroMallowSession : public MallowSession {
public:
    using MallowSession::MallowSession;
    std::chrono::system_clock::duration SessionLength() const override { return {}; }
};

}  // namespace Mallow::Events
