#pragma once

#include "engine/core/Component.h"

/// Marks the object that carries the analytics set-up; no behaviour of its own.
class AnalyticsSetup : public engine::Component {};
