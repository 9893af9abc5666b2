#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Reflection.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace Rework {
class WinLoseSetup;
}

namespace Rework::UI {

/// What the end screens say beyond won or lost. The win screen: the race time, whether it is the
/// level's best, and the stars it earned. The lose screen: why ("You fell", "2nd — only the
/// winner goes on", "Knocked out at the sweeper") and how far the player got. Filled once, in the
/// frame the race outcome decides the player's race.
class EndScreenSummary : public engine::Component {
public:
    /// Seconds a knock-down stays to blame for a loss.
    static constexpr double KnockBlameSeconds = 5;

    /// Writes why the player lost into `out`: a knock-down in the last seconds names its hazard
    /// (`knockedBy`, e.g. "at the sweeper"), else a fall, else the place behind the winner. Within
    /// `out`'s capacity it allocates nothing.
    static void WriteLoseReason(bool fell, int place, std::string_view knockedBy, std::string& out);
    /// "1st", "2nd", "3rd", "4th", "11th", "21st".
    static std::string Ordinal(int place);

    /// The hazard blamed for the loss, once the lose screen is filled ("" when none).
    std::string_view KnockedBy() const { return _knockedBy; }

    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

    static void Reflect(engine::TypeBuilder<EndScreenSummary>& type) {
        type.Field("_winTime", &EndScreenSummary::_winTime)
            .Field("_winStars", &EndScreenSummary::_winStars)
            .Field("_loseReason", &EndScreenSummary::_loseReason)
            .Field("_loseDistance", &EndScreenSummary::_loseDistance);
    }

private:
    void OnPlayerKnockedDown();
    void Fill();
    void FillWin();
    void FillLoss();
    engine::Vector3 PlayerPosition() const;

    engine::Ref<engine::Text> _winTime;
    std::vector<engine::Ref<engine::Image>> _winStars;
    engine::Ref<engine::Text> _loseReason;
    engine::Ref<engine::Text> _loseDistance;

    WinLoseSetup* _outcome = nullptr;
    engine::Ref<engine::Component> _outcomeRef;
    engine::Ref<engine::Component> _punchable;
    engine::Vector3 _start;
    engine::Vector3 _finish;
    bool _hasCourse = false;
    double _knockedAt = -1;
    engine::Vector3 _knockedWhere;
    const char* _knockedBy = "";  ///< "at the sweeper", "by a fruit bomb", "at the bumper wall"
    engine::Ref<engine::Component> _place;
    /// The lose screen is written in the frame the race is lost: its texts are composed here,
    /// in storage taken at the start, so that the frame allocates nothing.
    std::string _scratch;
    bool _filled = false;
};

}  // namespace Rework::UI
