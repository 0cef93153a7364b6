#include "flow/GameManager.h"

#include <string>

#include "flow/AudioManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/World.h"
#include "platform/core/Registry.h"
#include "platform/io/SceneManager.h"
#include "platform/render/Camera.h"
#include "platform/services/AdService.h"
#include "platform/ui/Text.h"
#include "player/FirstPersonController.h"
#include "player/PlayerRay.h"
#include "threats/ExposureReset.h"
#include "threats/HideReset.h"
#include "threats/HunterReset.h"
#include "threats/TrapReset.h"

namespace ld {

Ref<GameManager> GameManager::Instance;

namespace {

constexpr int kLastDay = 7;

void show(const Ref<Object>& o, bool shown) {
    if (Object* p = o.get()) p->set_active(shown);
}

// Clears the restart's flag however the sequence ends (also when it is stopped), unless the day
// cycle itself is already gone.
struct RestartScope {
    Ref<GameManager> owner;
    bool* flag;
    ~RestartScope() {
        if (owner) *flag = false;
    }
};

}  // namespace

LD_COMPONENT(GameManager, c) {
    c.help("The day cycle: the opening, the end of a day, the world reset, the endings, the death gate");
    c.field("adService", &GameManager::adService, "Asked for an interstitial at each day restart");
    c.field("endScene1", &GameManager::endScene1, "The first ending, shown when the draw is above 0.5");
    c.field("endScene2", &GameManager::endScene2, "The second ending");
    c.field("gameOverPanel", &GameManager::gameOverPanel, "Shown after an ending");
    c.field("blacPanel", &GameManager::blacPanel, "Black over the view for the first second");
    c.field("dayText", &GameManager::dayText, "The banner's text");
    c.field("dayTextPanel", &GameManager::dayTextPanel, "The day banner");
    c.field("playerSpawnPoint", &GameManager::playerSpawnPoint, "Where the player is put back each day");
    c.field("player", &GameManager::player, "The player's body");
    c.field("faded", &GameManager::faded, "The full-view fade; its Animator's bool \"open\" covers the view");
    c.field("bloodScreen", &GameManager::bloodScreen, "The capture's blood overlay");
    c.field("game3blood", &GameManager::game3blood, "Blood about the house on days 5, 6 and 7");
    c.field("normalCam", &GameManager::normalCam, "The player's own camera");
    c.field("deadCam", &GameManager::deadCam, "The first capture camera");
    c.field("fallCam", &GameManager::fallCam, "The second capture camera");
    c.field("playerControls", &GameManager::playerControls,
            "The on-screen controls, put away while an ending plays");
    c.field("playerisDead", &GameManager::playerisDead, "The player is dying or dead");
    c.field("day", &GameManager::day, "The current day (set at start)");
    c.method("Restart_Game", &GameManager::Restart_Game);
    c.method("DayTextCloser_", &GameManager::DayTextCloser_);
    c.method("Die", &GameManager::Die);
}

void GameManager::start() {
    show(blacPanel, true);
    day = 1;
    if (Text* t = dayText.get()) t->set_text("Day " + std::to_string(day));
    show(dayTextPanel, false);
    start_sequence(DayTextCloser(), "DayTextCloser");
    Instance = Ref<GameManager>(this);
    playerMotor = Ref<FirstPersonController>(world().find_object_of_type<FirstPersonController>());
    playerRay = Ref<PlayerRay>(world().find_object_of_type<PlayerRay>());
    show(gameOverPanel, false);
}

Task GameManager::DayTextCloser() {
    AudioManager::Play(&AudioManager::dayEffect);
    co_await wait(1.0);
    show(dayTextPanel, true);
    show(blacPanel, false);
    co_await wait(2.0);
    show(dayTextPanel, false);
}

void GameManager::DayTextCloser_() { show(dayTextPanel, false); }

void GameManager::Restart_Game() { start_sequence(RestartGame(), "RestartGame"); }

Task GameManager::RestartGame() {
    // The deaths ask the gate first; this only keeps a stray second start from skipping a day.
    if (restarting_) {
        Trace& t = world().trace();
        if (t.on()) t.emit("restart", {{"step", -1}, {"day", day}, {"ignored", true}});
        co_return;
    }
    restarting_ = true;
    RestartScope scope{Ref<GameManager>(this), &restarting_};

    TraceStep(0);
    ++day;
    co_await wait(1.0);

    TraceStep(1);
    show(faded, true);
    Fade(true);
    co_await wait(1.0);

    TraceStep(2);
    const bool ending = day > kLastDay;
    WorldReset(ending);
    co_await wait(2.0);

    TraceStep(3);
    if (!ending) {
        AudioManager::Play(&AudioManager::dayEffect);
        co_await wait(1.0);
        if (day < kLastDay) {
            TraceStep(4);
            if (Text* t = dayText.get()) t->set_text("Day " + std::to_string(day));
        } else {
            TraceStep(5);
            if (Text* t = dayText.get()) t->set_text("Last Day");
        }
        BannerActions();
        co_await wait(2.0);

        TraceStep(11);
        Fade(false);
        co_await wait(1.0);

        TraceStep(12);
        show(faded, false);
        restarting_ = false;
        co_return;
    }

    // The ending: the controls stay off and the player dead until the reload.
    show(game3blood, false);
    Fade(false);
    const bool first = world().random().value() > 0.5f;
    show(first ? endScene1 : endScene2, true);
    {
        Trace& t = world().trace();
        if (t.on()) t.emit("ending", {{"scene", first ? "endScene1" : "endScene2"}});
    }
    co_await wait(9.0);

    TraceStep(6);
    Fade(true);
    co_await wait(2.0);

    TraceStep(7);
    AudioManager::Play(&AudioManager::dayEffect);
    co_await wait(1.0);

    TraceStep(8);
    show(gameOverPanel, true);
    co_await wait(3.0);

    TraceStep(9);
    show(gameOverPanel, false);
    co_await wait(1.0);

    TraceStep(10);
    // The fresh scene replaces this component and its sequence: the game starts again at day 1.
    world().scenes().load_active();
}

// The world reset of step 2, its twelve actions in order. On the ending branch the movement
// controller stays off, the player stays dead and the controls and hands are put away, so nothing
// can be played (and no capture start another restart) over the ending.
void GameManager::WorldReset(bool ending) {
    // 1. Back at the spawn point; the view direction stays as it is.
    if (Object* p = player.get(); p && playerSpawnPoint) p->set_position(playerSpawnPoint->position());
    // 2.
    if (Camera* c = normalCam.get()) c->set_enabled(true);
    // 3.
    show(bloodScreen, false);
    // 4. Every trap in the scene now, those laid during the day included.
    allTraps.clear();
    for (TrapReset* t : world().find_objects_of_type<TrapReset>())
        if (auto* c = dynamic_cast<Component*>(t)) allTraps.emplace_back(c);
    // 5, 6.
    if (Camera* c = deadCam.get()) c->object().set_active(false);
    if (Camera* c = fallCam.get()) c->object().set_active(false);
    // 7. The capture switched the first camera's component off.
    if (Camera* c = deadCam.get()) c->set_enabled(true);
    // 8.
    if (FirstPersonController* m = playerMotor.get(); m && !ending) m->set_enabled(true);
    // 9. The hunter, when the house has one, back to its start.
    if (HunterReset* hunter = world().find_object_of_type<HunterReset>()) hunter->Init();
    // 10.
    if (!ending) playerisDead = false;
    // 11. The hiding places let the player out too: no new day seen from inside a locker.
    if (PlayerRay* r = playerRay.get()) r->hide = false;
    for (HideReset* h : world().find_objects_of_type<HideReset>()) h->ResetHiding();
    // 12. Then the advert; the restart does not wait for it.
    for (const Ref<Component>& r : allTraps)
        if (auto* trap = dynamic_cast<TrapReset*>(r.get())) trap->Restart_Trap();
    if (AdService* ads = adService.get()) ads->RequestInterstitial();

    // A dose built up before the death (the gas) must not collapse the player on the new day.
    for (ExposureReset* e : world().find_objects_of_type<ExposureReset>()) e->ClearExposure();
    if (ending) {
        show(playerControls, false);
        // The keys that work without an on-screen button (E takes) must not reach the hands either.
        if (PlayerRay* r = playerRay.get()) r->set_enabled(false);
    }
}

// Steps 4 and 5 end with these.
void GameManager::BannerActions() {
    show(dayTextPanel, true);
    invoke(&GameManager::DayTextCloser_, 1.9);
    show(game3blood, day >= 5 && day <= kLastDay);
    Trace& t = world().trace();
    if (t.on()) t.emit("banner", {{"text", dayText ? dayText->text : std::string()}, {"day", day}});
}

void GameManager::Fade(bool open) {
    if (Object* f = faded.get())
        if (Animator* a = f->get_component<Animator>()) a->set_bool("open", open);
    Trace& t = world().trace();
    if (t.on()) t.emit("fade", {{"open", open}});
}

void GameManager::TraceStep(int step) const {
    Trace& t = world().trace();
    if (t.on()) t.emit("restart", {{"step", step}, {"day", day}});
}

bool GameManager::RequestDeath(std::string_view cause) {
    const char* refused = playerisDead ? "dying" : restarting_ ? "restarting" : nullptr;
    Trace& t = world().trace();
    if (t.on()) {
        if (refused)
            t.emit("death", {{"cause", cause}, {"allowed", false}, {"reason", refused}, {"day", day}});
        else
            t.emit("death", {{"cause", cause}, {"allowed", true}, {"day", day}});
    }
    if (refused) return false;
    playerisDead = true;
    return true;
}

void GameManager::Die() {
    if (RequestDeath("call")) start_sequence(Dying(), "Dying");
}

Task GameManager::Dying() {
    if (FirstPersonController* m = playerMotor.get()) m->set_enabled(false);
    if (Camera* c = normalCam.get()) c->set_enabled(false);
    if (Camera* c = deadCam.get()) c->object().set_active(true);
    co_await wait(1.0);
    if (Camera* c = deadCam.get()) c->set_enabled(false);
    if (Camera* c = fallCam.get()) c->object().set_active(true);
    co_await wait(0.5);
    AudioManager::Play(&AudioManager::hit);
    show(bloodScreen, true);
    if (PlayerRay* r = playerRay.get(); r && !r->movingObjName.empty()) r->DropItem(false);
    co_await wait(1.0);
    start_sequence(RestartGame(), "RestartGame");
}

}  // namespace ld
