#pragma once

namespace Rework::UI {

/// The price and index of one skin in the shop.
class SkinData {
public:
    SkinData(int cost, int skinID) : Cost(cost), SkinID(skinID) {}

    /// Price, coins.
    int Cost;
    /// Index of the skin: its icon, its price and its parts on every character model.
    int SkinID;
};

}  // namespace Rework::UI
