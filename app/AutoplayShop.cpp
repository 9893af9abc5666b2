// The autoplay driver's shop visit: it looks at the prices, drags the icon strip until the skin to
// buy is in the middle, taps its icon, taps buy and goes back to the level.

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Autoplay.h"
#include "AutoplaySupport.h"
#include "engine/core/Log.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "game/shop/CharactersScrollView.h"
#include "game/shop/Coins.h"
#include "game/shop/ShopSetup.h"
#include "game/shop/StoreOpener.h"

using autoplay::Centre;
using autoplay::FirstLive;
using autoplay::Live;
using engine::Vector2;
using Rework::UI::ShopSetup;

namespace {

/// Pixels the strip finger moves per frame while dragging.
constexpr float DragStep = 24;
/// Seconds the strip finger stays still at the end of a drag, so the strip does not glide on.
constexpr double DragHold = 0.3;
/// Pixels from the strip's middle at which an icon counts as centred.
constexpr float CentredSlack = 8;
constexpr int MaxDrags = 6;
/// Seconds a tap on an icon or on buy may take to show its effect before it counts as lost.
constexpr double TapEffectWait = 1.5;

bool Inside(const engine::PixelRect& inner, const engine::PixelRect& outer) {
    return inner.x >= outer.x - 0.5f && inner.x + inner.width <= outer.x + outer.width + 0.5f;
}

}  // namespace

int Autoplay::SkinToBuy(const std::vector<int>& prices, int coins) {
    int cheapest = -1;
    for (int skin = 0; skin < static_cast<int>(prices.size()); ++skin) {
        const auto price = prices[static_cast<std::size_t>(skin)];
        // The worn skin is the player's even before the shop first opens and stores it as owned.
        if (!ShopSetup::IsSkinBuyed(skin) && skin != engine::Prefs::GetInt(ShopSetup::PlayerSkin, 0) &&
            (cheapest < 0 || price < prices[static_cast<std::size_t>(cheapest)])) {
            cheapest = skin;
        }
    }
    return cheapest >= 0 && prices[static_cast<std::size_t>(cheapest)] <= coins ? cheapest : -1;
}

bool Autoplay::WantsShop() {
    if (!_wonSinceShop) {
        return false;
    }
    const auto buttons = Live<engine::Button>(_engine, _race.scene);
    const bool hasShop = std::any_of(buttons.begin(), buttons.end(),
                                     [](const engine::Button* b) { return b->Name() == "ShopButton"; });
    if (!hasShop) {
        return false;
    }
    if (_skinPrices.empty()) {
        _skinPrices = ListedPrices();  // until the shop itself has been seen
    }
    return SkinToBuy(_skinPrices, Coins::StoredBalance()) >= 0;
}

std::vector<int> Autoplay::ListedPrices() {
    // The prices the shop scene lists for the skins it has pictures of; the shop itself may offer
    // fewer (those without preview parts), which a visit then shows.
    const StoreOpener* opener = FirstLive<StoreOpener>(_engine, _race.scene);
    std::string text;
    std::string error;
    if (opener == nullptr || opener->ShopScenePath().empty() ||
        !_engine.Assets().ReadFile(opener->ShopScenePath(), text, error)) {
        return {};
    }
    const nlohmann::json scene = nlohmann::json::parse(text, nullptr, false);
    std::vector<int> prices;
    const auto read = [&](const nlohmann::json& fields) {
        const nlohmann::json costs = fields.value("_costs", nlohmann::json::array());
        const nlohmann::json sprites = fields.value("_characterSprites", nlohmann::json::array());
        for (std::size_t i = 0; i < costs.size() && i < sprites.size(); ++i) {
            prices.push_back(costs[i].is_number_integer() ? costs[i].get<int>() : INT_MAX);
        }
    };
    const std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& object) {
        for (const auto& component : object.value("components", nlohmann::json::array())) {
            if (component.is_object() && component.value("type", "") == "Rework.UI.ShopSetup" &&
                component.contains("fields") && component["fields"].is_object()) {
                read(component["fields"]);
            }
        }
        for (const auto& child : object.value("children", nlohmann::json::array())) {
            if (child.is_object()) {
                walk(child);
            }
        }
    };
    for (const auto& object :
         scene.is_object() ? scene.value("objects", nlohmann::json::array()) : nlohmann::json::array()) {
        if (object.is_object()) {
            walk(object);
        }
    }
    return prices;
}

void Autoplay::Shop() {
    const ShopSetup* setup = FirstLive<ShopSetup>(_engine, nullptr);
    if (setup == nullptr) {
        if (_dragFinger.down) {
            Queue(_dragFinger, false, _dragFinger.position);
        }
        _shop.reset();
        return;
    }
    if (!_shop) {
        _shop = ShopVisit{};
        _shop->enteredAt = _now;
        ShopStepTo(ShopStep::Looking);
        _wonSinceShop = false;
    }
    if (_shop->step != ShopStep::Leaving && _now - _shop->enteredAt > ShopVisitLimit) {
        engine::Log::Warning("autoplay: the shop visit took too long; going back");
        if (_dragFinger.down) {
            Queue(_dragFinger, false, _dragFinger.position);
        }
        ShopStepTo(ShopStep::Leaving);
    }
    switch (_shop->step) {
        case ShopStep::Looking:
            ShopLook(*setup);
            break;
        case ShopStep::Dragging:
            ShopDrag(*setup);
            break;
        case ShopStep::Settling:
            ShopSettle(*setup);
            break;
        case ShopStep::Choosing:
            ShopChoose(*setup);
            break;
        case ShopStep::Buying:
            ShopBuy();
            break;
        case ShopStep::Leaving:
            ShopLeave();
            break;
    }
}

void Autoplay::ShopStepTo(ShopStep step) {
    _shop->step = step;
    _shop->stepAt = _now;
    _shop->iconRect.reset();
    _shop->retaps = 0;
    _race.clickableSince = -1;
    _race.buttonRect.reset();
}

// Once the shop has stood still for a moment: read the prices, pick the skin.
void Autoplay::ShopLook(const ShopSetup& setup) {
    if (_now - _shop->stepAt + 1e-9 < StartPause) {
        return;
    }
    _skinPrices.clear();
    for (int skin = 0; skin < setup.SkinsCount(); ++skin) {
        _skinPrices.push_back(setup.SkinCost(skin));
    }
    _shop->skin = SkinToBuy(_skinPrices, Coins::StoredBalance());
    if (_shop->skin < 0) {
        engine::Log::Notice("shop: nothing to buy with " + std::to_string(Coins::StoredBalance()) + " coins");
        ShopStepTo(ShopStep::Leaving);
        return;
    }
    _shop->price = _skinPrices[static_cast<std::size_t>(_shop->skin)];
    ShopStepTo(ShopStep::Dragging);
}

bool Autoplay::IconAndStrip(const ShopSetup& setup, int skin, engine::PixelRect& icon,
                            engine::PixelRect& strip) {
    const Rework::UI::CharactersScrollView* view = setup.ScrollView();
    if (view == nullptr || skin < 0 || skin >= static_cast<int>(view->Icons().size())) {
        return false;
    }
    const auto* iconRect = view->Icons()[static_cast<std::size_t>(skin)].Get();
    const auto* stripRect = view->GetComponent<engine::RectTransform>();
    const auto* rect = iconRect != nullptr ? iconRect->GetComponent<engine::RectTransform>() : nullptr;
    if (rect == nullptr || stripRect == nullptr) {
        return false;
    }
    icon = rect->ScreenRect();
    strip = stripRect->ScreenRect();
    return true;
}

// One drag of the strip: press inside it on the icon's side, move sideways by the icon's distance
// from the strip's middle, hold still, lift.
void Autoplay::ShopDrag(const ShopSetup& setup) {
    engine::PixelRect icon;
    engine::PixelRect strip;
    if (!IconAndStrip(setup, _shop->skin, icon, strip)) {
        ShopStepTo(ShopStep::Leaving);
        return;
    }
    const float left = strip.x + DragStep;
    const float right = strip.x + strip.width - DragStep;
    if (!_dragFinger.down) {
        const float offset = Centre(icon).x - Centre(strip).x;
        if (std::fabs(offset) <= CentredSlack || _shop->drags >= MaxDrags) {
            ShopStepTo(ShopStep::Choosing);
            return;
        }
        const Vector2 from{std::clamp(Centre(icon).x, left, right), Centre(strip).y};
        _shop->dragTo = {std::clamp(from.x - offset, left, right), from.y};
        ++_shop->drags;
        Queue(_dragFinger, true, from);
        _shop->stepAt = _now;
        return;
    }
    const float remaining = _shop->dragTo.x - _dragFinger.position.x;
    if (std::fabs(remaining) > 0.5f) {
        const float step = std::clamp(remaining, -DragStep, DragStep);
        Move(_dragFinger, {_dragFinger.position.x + step, _dragFinger.position.y});
        _shop->stepAt = _now;
    } else if (_now - _shop->stepAt + 1e-9 >= DragHold) {
        Queue(_dragFinger, false, _dragFinger.position);
        ShopStepTo(ShopStep::Settling);
    }
}

// Waits for the strip to stop, then drags again or goes on to the tap.
void Autoplay::ShopSettle(const ShopSetup& setup) {
    engine::PixelRect icon;
    engine::PixelRect strip;
    if (!IconAndStrip(setup, _shop->skin, icon, strip)) {
        ShopStepTo(ShopStep::Leaving);
        return;
    }
    const auto* scroll = setup.ScrollView()->GetComponent<engine::ScrollRect>();
    const bool still = _shop->iconRect && std::fabs(_shop->iconRect->x - icon.x) < 0.5f &&
                       (scroll == nullptr || scroll->Velocity() == 0);
    _shop->iconRect = icon;
    if (!still) {
        return;
    }
    const bool centred = std::fabs(Centre(icon).x - Centre(strip).x) <= CentredSlack;
    // A drag that could not centre it (the strip's end) is enough once the icon is whole in view.
    const bool stuck = _shop->drags >= MaxDrags || (_shop->drags > 1 && Inside(icon, strip));
    ShopStepTo(centred || stuck ? ShopStep::Choosing : ShopStep::Dragging);
}

// Taps the icon until the shop shows that skin.
void Autoplay::ShopChoose(const ShopSetup& setup) {
    if (setup.CurrentSkin() && setup.CurrentSkin()->SkinID == _shop->skin) {
        ShopStepTo(ShopStep::Buying);
        return;
    }
    engine::PixelRect icon;
    engine::PixelRect strip;
    if (!IconAndStrip(setup, _shop->skin, icon, strip) || !Inside(icon, strip)) {
        engine::Log::Warning("autoplay: the icon of skin " + std::to_string(_shop->skin) + " is out of view");
        ShopStepTo(ShopStep::Leaving);
        return;
    }
    const bool due = _shop->retaps == 0 || _now - _shop->stepAt > TapEffectWait;
    const auto* target = setup.ScrollView()->Icons()[static_cast<std::size_t>(_shop->skin)].Get();
    if (due && !_buttonFinger.down && Hits(Centre(icon), target->GetGameObject())) {
        if (_shop->retaps++ >= MaxRetaps) {
            ShopStepTo(ShopStep::Leaving);
            return;
        }
        Queue(_buttonFinger, true, Centre(icon));
        _shop->stepAt = _now;
    }
}

// Taps buy once it is ready; the purchase is reported when the skin is stored as owned.
void Autoplay::ShopBuy() {
    if (ShopSetup::IsSkinBuyed(_shop->skin)) {
        const PurchaseRecord purchase{_shop->skin, _shop->price, Coins::StoredBalance()};
        engine::Log::Notice(PurchaseLine(purchase));
        if (std::string error; !_report.Add(purchase, error)) {
            engine::Log::Warning("race report: " + error);
        }
        ShopStepTo(ShopStep::Leaving);
        return;
    }
    if (_shop->retaps > 0 && _now - _shop->stepAt > TapEffectWait) {
        engine::Log::Warning("autoplay: buying skin " + std::to_string(_shop->skin) + " did not go through");
        ShopStepTo(ShopStep::Leaving);
        return;
    }
    engine::Button* buy = ReadyButton("BuyButton");
    if (_shop->retaps == 0 && WaitedFor(buy != nullptr, StartPause)) {
        TapButton(*buy);
        _shop->stepAt = _now;
        ++_shop->retaps;
    }
}

// Taps back; a tap that was lost is repeated a few times, 3 s apart.
void Autoplay::ShopLeave() {
    const bool due = _shop->retaps == 0 || _now - _shop->stepAt >= 3.0;
    engine::Button* back = ReadyButton("BackButton");
    if (due && _shop->retaps <= MaxRetaps && WaitedFor(back != nullptr, EndScreenPause)) {
        TapButton(*back);
        _shop->stepAt = _now;
        ++_shop->retaps;
    }
}
