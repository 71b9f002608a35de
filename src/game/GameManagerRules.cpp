// GameManager: the rules of cutting, scoring, lives and combos.
#include <algorithm>
#include <vector>

#include "audio/AudioManager.h"
#include "effects/SliceEffects.h"
#include "engine/core/Assert.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "flying/Sliceable.h"
#include "flying/Spawner.h"
#include "game/GameManager.h"
#include "game/HeadAssets.h"
#include "ui/Strings.h"
#include "ui/UIManager.h"

namespace trw {

// Turns blade movement and missed objects into score, lives and the end of a game. TrySliceSegment
// tests one piece of a stroke against each object's hit circle and passes the hits to SliceOne,
// which ends the game on a bomb or else scores through AddScore, where lives can come back. OnMiss
// takes lives away. Cut counts are kept by stroke id, so a combo can grow over several segments.
bool GameManager::SegmentHitsCircle(glm::vec2 a, glm::vec2 b, glm::vec2 c, float r) {
    const glm::vec2 d = b - a;
    const float l = d.x * d.x + d.y * d.y;
    float t = 0.f;
    // A segment of almost no length keeps t at 0 and is tested as the point a, which avoids
    // dividing by zero.
    if (l > 0.000001f) {
        t = ((c.x - a.x) * d.x + (c.y - a.y) * d.y) / l;
        // Clamping keeps the nearest point on the segment: from (0,0) to (4,0) with c at (5,1), t
        // goes from 1.25 to 1, leaving a squared distance of 2.
        t = std::clamp(t, 0.f, 1.f);
    }
    const glm::vec2 p = a + t * d;
    const glm::vec2 e = c - p;
    return e.x * e.x + e.y * e.y <= r * r;
}

int GameManager::TrySliceSegment(glm::vec2 a, glm::vec2 b, int strokeId) {
    if (CurrentState != State::Playing) return 0;
    // Walk a copy: cutting removes objects from the spawner's list.
    std::vector<eng::Ref<Sliceable>>& snapshot = Spawner->SnapshotActiveInto();
    int count = 0;
    for (size_t i = 0; i < snapshot.size(); ++i) {
        Sliceable* s = snapshot[i].Get();
        if (!s || s->IsSliced()) continue;
        const glm::vec3 p = s->GetNode()->Position();
        if (SegmentHitsCircle(a, b, {p.x, p.y}, s->HitRadius)) {
            SliceOne(s, strokeId);
            ++count;
        }
    }
    return count;
}

void GameManager::SliceOne(Sliceable* s, int strokeId) {
    ENG_ASSERT(s && !s->IsSliced(), "an object is cut once");
    const bool bomb = s->IsBomb;
    s->MarkSliced();
    // Read while the object is still in play, since the effects below need the place after it is
    // marked.
    const glm::vec3 pos = s->GetNode()->Position();

    // A bomb returns before the counting below, so it adds nothing to the score, the combo or the
    // number of cuts.
    if (bomb) {
        _explosionShown = true;
        if (Effects) Effects->BombExplosion(pos);
        _bombEffectShown = true;
        Audio->PlayExplosion();
        Spawner->Remove(s);
        s->Remove();
        GameOver(true);
        UI->ShowBombBanner();
        return;
    }

    const int n = _strokeCount.Get(strokeId) + 1;
    _strokeCount.Set(strokeId, n);
    if (n >= 3 && n > _maxCombo) _maxCombo = n;
    AddScore(s->Def.Points);
    if (n >= 3) {
        // Only the part of the bonus not yet paid is added: the third cut pays 3, the fourth 4 - 3
        // = 1, so a stroke's bonus totals its cut count.
        const int g = _strokeBonusAwarded.Get(strokeId);
        _strokeBonusAwarded.Set(strokeId, n);
        if (n - g >= 1) {
            AddScore(n - g);
            _comboShown = true;
            _lastComboCount = n;
            _lastComboBonus = n;
            UI->ShowCombo(n, n);
        }
    }
    ++_slicedCount;
    _assets->SpawnHalves(s);
    _assets->BurstJuice(pos, _assets->JuiceColor(s->Def.Id), s->Def.Id, 24);
    Audio->PlaySlice();
    Strings::StripEmojiInto(Strings::Get(Language, s->Def.SloganKey), _bannerText);
    if (s->Def.IsRuvo) {
        if (Effects) Effects->RuvoSliceEffect(pos);
        _ruvoEffectShown = true;
        UI->ShowRuvoBanner(_bannerText);
    } else {
        UI->ShowSlogan(_bannerText);
    }
    Audio->PlayVoice(s->Def.Id);
    Spawner->Remove(s);
    s->Remove();
}

void GameManager::AddScore(int points) {
    ENG_ASSERT(points >= 0, "a cut never takes points away");
    const int old = _score;
    _score = old + points;
    // Counts the hundreds crossed, not the points: 95 to 105 gives 1, 105 to 195 gives 0.
    const int k = _score / 100 - old / 100;
    if (k <= 0 || CurrentState != State::Playing) return;
    // Lives stop at three; a hundred crossed with all three in hand gives nothing and is not saved
    // for later.
    const int g = std::min(k, 3 - _lives);
    if (g < 1) return;
    _lives = std::min(_lives + g, 3);
    ENG_ASSERT(_lives >= 1 && _lives <= 3, "a game in play has one to three lives");
    _lifeRestoreShown = true;
    UI->ShowLifeRestore();
}

void GameManager::BurstExplosion(glm::vec3) {
    _explosionShown = true;
}

void GameManager::OnMiss(Sliceable* s) {
    ENG_ASSERT(s && !s->IsSliced(), "only an object still whole can fall away uncut");
    if (CurrentState != State::Playing) return;
    // A bomb that falls away uncut costs no life.
    if (s->IsBomb) {
        Spawner->Remove(s);
        s->Remove();
        return;
    }
    ENG_ASSERT(_lives >= 1 && _lives <= 3, "a game in play has one to three lives");
    _lives -= 1;
    Spawner->Remove(s);
    s->Remove();
    UI->FlashMiss();
    if (_lives <= 0) {
        _lives = 0;
        GameOver(false);
    }
}

}  // namespace trw
