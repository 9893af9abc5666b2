#pragma once

#include "game/frame/IStartable.h"

/// A first-generation character (`Character` in game/legacy) as the start gate sees it: the gate
/// starts every one of them before its listed participants. The gate finds them through this
/// interface because the characters build on the frame, not the frame on them.
class IFirstGenerationCharacter : public IStartable {};
