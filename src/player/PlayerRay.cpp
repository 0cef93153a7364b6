#include "player/PlayerRay.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <vector>

#include <nlohmann/json.hpp>

#include "flow/AudioManager.h"
#include "flow/GameManager.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/io/ContentRules.h"
#include "platform/io/JsonValues.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Text.h"
#include "platform/anim/Animator.h"
#include "player/FirstPersonController.h"
#include "player/Obj.h"
#include "player/Projectile.h"
#include "player/Takeable.h"
#include "threats/KnifeTarget.h"
#include "threats/NoiseListener.h"

namespace ld {

namespace {

// The order in which take and drop compare the names.
constexpr std::array<PlayerRay::Item, 24> kItems{{
    {"hammer", &PlayerRay::hammerHand, &PlayerRay::hammer, false},
    {"saw", &PlayerRay::sawHand, &PlayerRay::saw, false},
    {"vantuz", &PlayerRay::vantuzHand, &PlayerRay::vantuz, false},
    {"screwdriver", &PlayerRay::screwdriverHand, &PlayerRay::screwdriver, false},
    {"pliers", &PlayerRay::pliersHand, &PlayerRay::pliers, false},
    {"knife", &PlayerRay::knifeHand, &PlayerRay::knife, false},
    {"gearyellow", &PlayerRay::gearYellowHand, &PlayerRay::gearYellow, true},
    {"gearred", &PlayerRay::gearRedHand, &PlayerRay::gearRed, true},
    {"gearblue", &PlayerRay::gearBlueHand, &PlayerRay::gearBlue, true},
    {"bat", &PlayerRay::batHand, &PlayerRay::bat, true},
    {"paper", &PlayerRay::paperHand, &PlayerRay::paper, false},
    {"crossbow", &PlayerRay::crossbowHand, &PlayerRay::crossbow, false},
    {"bowarm", &PlayerRay::bowArmHand, &PlayerRay::bowArm, true},
    {"bowbody", &PlayerRay::bowBodyHand, &PlayerRay::bowBody, true},
    {"bowammo", &PlayerRay::bowAmmoHand, &PlayerRay::bowAmmo, true},
    {"942key", &PlayerRay::key942Hand, &PlayerRay::key942, false},
    {"card", &PlayerRay::cardHand, &PlayerRay::card, false},
    {"bluekey", &PlayerRay::BluKeyHand, &PlayerRay::blueKey, false},
    {"mainkey", &PlayerRay::MainKeyHand, &PlayerRay::mainKey, false},
    {"lever", &PlayerRay::leverHand, &PlayerRay::lever, true},
    {"tape", &PlayerRay::tapeHand, &PlayerRay::tape, true},
    {"map", &PlayerRay::mapHand, &PlayerRay::map, false},
    {"watermelon", &PlayerRay::watermelonHand, &PlayerRay::watermelon, true},
    {"wrench", &PlayerRay::wrenchHand, &PlayerRay::wrench, false},
}};

constexpr float kLookReach = 1.8f;
constexpr float kRoofReach = 1.0f;
constexpr float kCrouchHeight = 0.5f;
constexpr float kStandHeight = 1.8f;
constexpr float kThrowForce = 900.0f;
constexpr float kReferenceFrameTime = 1.0f / 60.0f;
constexpr double kDropAlertDelay = 4.0;
// Shots and shoves, like the drop's throw, take their values at kReferenceFrameTime.
constexpr float kCarrotForce = 500.0f * 100.0f * 3.0f;
constexpr float kKnifeForce = 300.0f * 100.0f * 3.0f;
constexpr float kPushGain = 40.0f;
constexpr double kShotDelay = 0.2;
constexpr double kProjectileLife = 8.0;
constexpr double kCarrotLive = 2.0;
constexpr double kKnifeCutTime = 3.0;
// Room kept between a dropped item and what stands between the eyes and the hand, and a bound on
// how far any item reaches from its centre.
constexpr float kDropClearance = 0.02f;
constexpr float kLongestItem = 1.0f;

// How far the object's solid colliders reach from its position along `dir` (length 1).
float reach_along(const Object& o, Vec3 dir) {
    float reach = 0.0f;
    for (const Collider* c : o.get_components<Collider>()) {
        if (c->is_trigger || !c->enabled()) continue;
        const Collider::Shape shape = c->shape();
        const Object& at = c->object();
        const Vec3 scale = glm::abs(at.lossy_scale());
        float half = 0.0f;
        switch (shape.kind) {
            case Collider::Shape::Kind::Box:
                half = std::abs(glm::dot(at.right(), dir)) * shape.size.x * scale.x +
                       std::abs(glm::dot(at.up(), dir)) * shape.size.y * scale.y +
                       std::abs(glm::dot(at.forward(), dir)) * shape.size.z * scale.z;
                half *= 0.5f;
                break;
            case Collider::Shape::Kind::Sphere:
                half = shape.radius * std::max({scale.x, scale.y, scale.z});
                break;
            case Collider::Shape::Kind::Capsule:
                half = std::max(shape.radius, shape.height * 0.5f) * std::max({scale.x, scale.y, scale.z});
                break;
            default:  // static meshes and the player's capsule are never thrown
                break;
        }
        reach = std::max(reach, glm::dot(c->world_center() - o.position(), dir) + half);
    }
    return reach;
}

// The components of later parts of the house (the car, hiding places, planks, traps) are told
// apart by their registered class name, so the look component needs none of their code.
bool carries(const Object& o, std::string_view type_name) {
    for (const auto& c : o.components())
        if (c->alive() && c->type_name() == type_name) return true;
    return false;
}

}  // namespace

LD_COMPONENT(PlayerRay, c) {
    c.help("The player's look ray, action buttons, held item and crouch");
    c.field("headRayPoint", &PlayerRay::headRayPoint,
            "Top of the head; the roof test casts 1 m along its up");
    c.field("cam", &PlayerRay::cam, "The view camera: origin and direction of the look ray");
    c.field("playerHandObjects", &PlayerRay::playerHandObjects,
            "Parent of every hand object; hidden while hiding");
    c.field("bullet", &PlayerRay::bullet, "The crossbow's carrot");
    c.field("ammoText", &PlayerRay::ammoText, "The carrot counter");
    c.field("bulletSpawnPoint", &PlayerRay::bulletSpawnPoint,
            "Start point and direction of shots and throws");
    c.field("myLayer", &PlayerRay::myLayer, "Layers the look ray can hit");
    c.field("takeBtn", &PlayerRay::takeBtn, "Button \"take\"");
    c.field("dropBtn", &PlayerRay::dropBtn, "Button \"drop\"");
    c.field("baseballHitBtn", &PlayerRay::baseballHitBtn, "Button \"bhit\"");
    c.field("crossbowHitBtn", &PlayerRay::crossbowHitBtn, "Button \"chit\"");
    c.field("knifeHitBtn", &PlayerRay::knifeHitBtn, "Button \"khit\"");
    c.field("cardoorBtn", &PlayerRay::cardoorBtn, "Button \"cardoor\"");
    c.field("hideBtn", &PlayerRay::hideBtn, "Button \"hide\"");
    c.field("plankBtn", &PlayerRay::plankBtn, "Button \"plank\"");
    c.field("crouchBtn", &PlayerRay::crouchBtn, "Button \"crouch\"");
    c.field("getupBtn", &PlayerRay::getupBtn, "Button \"getup\"");
    c.field("trapBtn", &PlayerRay::trapBtn, "Button \"trap\"");
    c.field("myCharacter", &PlayerRay::myCharacter,
            "The player's capsule, whose height crouching changes");
    c.field("hide", &PlayerRay::hide, "Inside a hiding place");
    c.field("movingObjName", &PlayerRay::movingObjName, "The held item's name; empty for none");
    c.field("crouch", &PlayerRay::crouch, "Crouching");
    c.field("hammerHand", &PlayerRay::hammerHand, "Hand object of the hammer");
    c.field("sawHand", &PlayerRay::sawHand, "Hand object of the saw");
    c.field("vantuzHand", &PlayerRay::vantuzHand, "Hand object of the plunger");
    c.field("screwdriverHand", &PlayerRay::screwdriverHand, "Hand object of the screwdriver");
    c.field("pliersHand", &PlayerRay::pliersHand, "Hand object of the pliers");
    c.field("knifeHand", &PlayerRay::knifeHand, "Hand object of the knife");
    c.field("gearYellowHand", &PlayerRay::gearYellowHand, "Hand object of the yellow gear");
    c.field("gearRedHand", &PlayerRay::gearRedHand, "Hand object of the red gear");
    c.field("gearBlueHand", &PlayerRay::gearBlueHand, "Hand object of the blue gear");
    c.field("batHand", &PlayerRay::batHand, "Hand object of the bat");
    c.field("paperHand", &PlayerRay::paperHand, "Hand object of the paper");
    c.field("crossbowHand", &PlayerRay::crossbowHand, "Hand object of the crossbow");
    c.field("bowArmHand", &PlayerRay::bowArmHand, "Hand object of the bow arm");
    c.field("bowBodyHand", &PlayerRay::bowBodyHand, "Hand object of the bow body");
    c.field("bowAmmoHand", &PlayerRay::bowAmmoHand, "Hand object of the bow ammunition");
    c.field("key942Hand", &PlayerRay::key942Hand, "Hand object of the 942 key");
    c.field("cardHand", &PlayerRay::cardHand, "Hand object of the key card");
    c.field("BluKeyHand", &PlayerRay::BluKeyHand, "Hand object of the blue key");
    c.field("MainKeyHand", &PlayerRay::MainKeyHand, "Hand object of the main key");
    c.field("leverHand", &PlayerRay::leverHand, "Hand object of the crank lever");
    c.field("tapeHand", &PlayerRay::tapeHand, "Hand object of the tape");
    c.field("mapHand", &PlayerRay::mapHand, "Hand object of the map");
    c.field("watermelonHand", &PlayerRay::watermelonHand, "Hand object of the watermelon");
    c.field("wrenchHand", &PlayerRay::wrenchHand, "Hand object of the wrench");
    c.field("hammer", &PlayerRay::hammer, "World template of the hammer");
    c.field("saw", &PlayerRay::saw, "World template of the saw");
    c.field("vantuz", &PlayerRay::vantuz, "World template of the plunger");
    c.field("screwdriver", &PlayerRay::screwdriver, "World template of the screwdriver");
    c.field("pliers", &PlayerRay::pliers, "World template of the pliers");
    c.field("knife", &PlayerRay::knife, "World template of the knife");
    c.field("gearYellow", &PlayerRay::gearYellow, "World template of the yellow gear");
    c.field("gearRed", &PlayerRay::gearRed, "World template of the red gear");
    c.field("gearBlue", &PlayerRay::gearBlue, "World template of the blue gear");
    c.field("bat", &PlayerRay::bat, "World template of the bat");
    c.field("paper", &PlayerRay::paper, "World template of the paper");
    c.field("crossbow", &PlayerRay::crossbow, "World template of the crossbow");
    c.field("bowArm", &PlayerRay::bowArm, "World template of the bow arm");
    c.field("bowBody", &PlayerRay::bowBody, "World template of the bow body");
    c.field("bowAmmo", &PlayerRay::bowAmmo, "World template of the bow ammunition");
    c.field("key942", &PlayerRay::key942, "World template of the 942 key");
    c.field("card", &PlayerRay::card, "World template of the key card");
    c.field("blueKey", &PlayerRay::blueKey, "World template of the blue key");
    c.field("mainKey", &PlayerRay::mainKey, "World template of the main key");
    c.field("lever", &PlayerRay::lever, "World template of the crank lever");
    c.field("tape", &PlayerRay::tape, "World template of the tape");
    c.field("map", &PlayerRay::map, "World template of the map");
    c.field("watermelon", &PlayerRay::watermelon, "World template of the watermelon");
    c.field("wrench", &PlayerRay::wrench, "World template of the wrench");
    c.method("DeleteItem", &PlayerRay::DeleteItem);
    c.method("GoKnifeCut", &PlayerRay::GoKnifeCut);
}

std::span<const PlayerRay::Item> PlayerRay::items() {
    return kItems;
}

const PlayerRay::Item* PlayerRay::find_item(std::string_view name) {
    for (const Item& item : kItems)
        if (name == item.name) return &item;
    return nullptr;
}

void PlayerRay::show(const Ref<Object>& button, bool shown) {
    if (Object* b = button.get(); b && b->active_self() != shown) b->set_active(shown);
}

void PlayerRay::start() {
    for (const Ref<Object>* b : {&takeBtn, &dropBtn, &crossbowHitBtn, &baseballHitBtn, &knifeHitBtn,
                                 &cardoorBtn, &hideBtn, &getupBtn, &trapBtn})
        show(*b, false);
    show(crouchBtn, true);
    if (const CharacterController* capsule = myCharacter.get()) authoredHeight = capsule->height;
}

void PlayerRay::update() {
    // 1. Carrot text.
    if (Text* text = ammoText.get()) {
        const Object* crossbowInHand = crossbowHand.get();
        std::string shown = crossbowInHand && crossbowInHand->active_in_scene()
                                ? "Carrot:" + std::to_string(carrotAmmo)
                                : std::string();
        if (text->text != shown) text->set_text(std::move(shown));
    }

    // 2. Look ray.
    Physics& physics = world().service<Physics>();
    if (const Object* eye = cam.get())
        hit = physics.raycast(eye->position(), eye->forward(), kLookReach, myLayer,
                              QueryTriggers::Collide, &object());
    else
        hit = RaycastHit{};

    // 3. Target buttons.
    if (const Object* target = hit.object.get()) {
        show(cardoorBtn, carries(*target, "CarMechanic"));
        // Hidden, the view is frozen: whatever comes in front of it, the way out stays open.
        show(hideBtn, hide || carries(*target, "Hide"));
        show(plankBtn, carries(*target, "Planks"));
        show(trapBtn, carries(*target, "Trap"));
        show(takeBtn, target->get_component<Obj>() || target->get_component<Takeable>());
    } else {
        for (const Ref<Object>* b : {&cardoorBtn, &takeBtn, &plankBtn, &trapBtn}) show(*b, false);
        show(hideBtn, hide);
    }

    const VirtualInput& controls = world().input().controls();
    // 4. Take.
    if (controls.button_down("take") && hit.object) Take();

    // 5. Drop.
    if (controls.button_down("drop") && !hide && !movingObjName.empty()) DropItem(true);

    // 6. Hand objects.
    show(playerHandObjects, !hide);

    // 7. Hand weapons.
    WeaponStep();

    // 8. Roof test, from the top of the head as it is now: the head point is placed for the
    // authored height, and a crouch lowers the head by the whole difference. Crouched, it looks as
    // far up as standing needs, so the player never stands up into what is overhead. Only
    // something solid is a roof; a trigger (the gas, a trap) never is.
    if (const Object* head = headRayPoint.get()) {
        const CharacterController* capsule = myCharacter.get();
        const float lowered = capsule ? (authoredHeight - capsule->height) * 0.5f : 0.0f;
        const float reach =
            capsule ? std::max(kRoofReach, kStandHeight - capsule->height + capsule->skin_width)
                    : kRoofReach;
        isRoof = physics.raycast(head->position() - head->up() * lowered, head->up(), reach,
                                 layers::default_raycast(), QueryTriggers::Ignore, &object());
    } else {
        isRoof = RaycastHit{};
    }

    // 9. Crouch buttons.
    show(crouchBtn, !crouch);
    show(getupBtn, crouch);

    // 10. Crouch toggle: both buttons run it, independently, in one frame if both were pressed.
    if (controls.button_down("crouch")) CrouchToggle();
    if (controls.button_down("getup")) CrouchToggle();
}

void PlayerRay::Take() {
    Object& target = *hit.object.get();
    Trace& trace = world().trace();

    if (const Obj* item = target.get_component<Obj>()) {
        if (!movingObjName.empty()) DropItem(true);
        movingObjName = item->objName;
        if (trace.on()) trace.emit("take", {{"item", movingObjName}, {"object", target.path()}});
        TakeItem(movingObjName);
        world().destroy(target);
    }
    // Doors, drawers and cabinet doors the target carries, each worked once, in take order.
    std::vector<Takeable*> pieces = target.get_components<Takeable>();
    std::stable_sort(pieces.begin(), pieces.end(), [](const Takeable* a, const Takeable* b) {
        return a->take_order() < b->take_order();
    });
    for (Takeable* piece : pieces) piece->on_take();
}

void PlayerRay::TakeItem(std::string itemName) {
    show(dropBtn, true);
    AudioManager::Play(&AudioManager::takeItem);
    if (const Item* item = find_item(itemName))
        show(this->*item->hand, true);
    else
        log_warn_once("PlayerRay.item." + itemName, "no item is named \"", itemName,
                      "\": nothing is shown in the hand");
}

void PlayerRay::DropItem(bool playerControlled) {
    show(dropBtn, false);
    const std::string dropped = movingObjName;
    if (const Item* item = find_item(dropped)) {
        const Object* hand = (this->*item->hand).get();
        show(this->*item->hand, false);
        const Template* world_template = (this->*item->world).get();
        Object* thrown = nullptr;
        if (world_template) {
            // Without its hand object the item still lands in front of the player rather than
            // vanish.
            const Object* from = hand ? hand : cam ? cam.get() : &object();
            // The hands reach further than the capsule keeps the eyes from a wall: an item made
            // at the hand could start beyond a door leaf or a thin wall and be lost behind it for
            // the whole game. What stands between the eyes and the hand is found before the item
            // exists, and the item is moved back out of it.
            const Object* eye = cam.get();
            const Vec3 at = from->position();
            const float length = eye ? glm::distance(eye->position(), at) : 0.0f;
            const Vec3 dir = length > 1e-4f ? (at - eye->position()) / length : Vec3(0.0f);
            const RaycastHit blocked =
                length > 1e-4f ? world().service<Physics>().raycast(
                                     eye->position(), dir, length + kLongestItem,
                                     layers::default_raycast(), QueryTriggers::Ignore, &object())
                               : RaycastHit{};
            thrown = world().instantiate(*world_template, at, from->rotation());
            if (thrown && blocked) {
                const float reach = reach_along(*thrown, dir);
                if (blocked.distance < length + reach + kDropClearance)
                    thrown->set_position(
                        eye->position() +
                        dir * std::max(blocked.distance - reach - kDropClearance, 0.0f));
            }
        } else {
            log_warn_once("PlayerRay.world." + dropped, object().path(),
                          ": PlayerRay has no world template for \"", dropped,
                          "\"; the item is dropped without a world object");
        }
        if (thrown) {
            if (Rigidbody* body = thrown->get_component<Rigidbody>()) {
                // Written against a frame time; taken at a fixed 1/60 s so a slow device does
                // not throw harder.
                const float push = kThrowForce * kReferenceFrameTime;
                body->add_force(object().up() * push);
                body->add_force(object().forward() * push);
            } else {
                log_warn_once("PlayerRay.body." + dropped, "template \"", world_template->name(),
                              "\" has no Rigidbody: the dropped item cannot be thrown");
            }
            myGlobalSpawnObj = Ref<Object>(thrown);
        }
        AudioManager::Play(&AudioManager::DropItem, 1.0f, 0.7f);
    }
    movingObjName.clear();
    AudioManager::Play(&AudioManager::takeItem);
    const bool alert = playerControlled && !isRoof && myGlobalSpawnObj;
    Trace& trace = world().trace();
    if (trace.on())
        trace.emit("drop", {{"item", dropped},
                            {"player", playerControlled},
                            {"alert", alert},
                            {"object", myGlobalSpawnObj ? myGlobalSpawnObj->path() : std::string()},
                            {"position", object().position()}});
    if (alert) start_sequence(SendDropPos(), "SendDropPos");
}

Task PlayerRay::SendDropPos() {
    const Ref<Object> dropped = myGlobalSpawnObj;
    const std::string name = dropped ? dropped->name() : std::string();
    co_await wait(kDropAlertDelay);
    NoiseListener* hunter = world().find_object_of_type<NoiseListener>();
    const bool sent = dropped && hunter;
    Trace& trace = world().trace();
    if (trace.on())
        trace.emit("dropAlert", {{"object", name},
                                 {"sent", sent},
                                 {"position", dropped ? dropped->position() : Vec3(0.0f)}});
    if (sent) hunter->GoSoundPosition(dropped.get());
}

void PlayerRay::DeleteItem() {
    show(dropBtn, false);
    // Whatever the item, its hand object goes with it: an empty hand never shows one.
    if (const Item* item = find_item(movingObjName)) show(this->*item->hand, false);
    Trace& trace = world().trace();
    if (trace.on() && !movingObjName.empty()) trace.emit("deleteItem", {{"item", movingObjName}});
    movingObjName.clear();
}

void PlayerRay::WeaponStep() {
    const GameManager* day = GameManager::Instance.get();
    const bool ready = batTimer >= 1.0f && !(day && day->playerisDead);
    const VirtualInput& controls = world().input().controls();
    Trace& trace = world().trace();
    auto used = [&](const char* weapon) {
        if (trace.on()) trace.emit("weapon", {{"weapon", weapon}, {"carrots", carrotAmmo}});
    };

    if (movingObjName == "bat") {
        show(baseballHitBtn, true);
        if (controls.button_down("bhit") && ready) {
            if (Object* hand = batHand.get())
                if (Animator* a = hand->get_component<Animator>()) a->set_trigger("attack");
            batTimer = 0.0f;
            AudioManager::Play(&AudioManager::batSwing);
            used("bat");
        }
    } else {
        show(baseballHitBtn, false);
    }

    if (movingObjName == "crossbow") {
        show(crossbowHitBtn, true);
        if (controls.button_down("chit") && ready && carrotAmmo >= 1) {
            --carrotAmmo;
            if (Object* hand = crossbowHand.get())
                if (Animator* a = hand->get_component<Animator>()) a->set_trigger("hit");
            batTimer = -1.0f;
            start_sequence(Shoot(), "Shoot");
            AudioManager::Play(&AudioManager::crossbowSwing);
            used("crossbow");
        }
    } else {
        show(crossbowHitBtn, false);
    }

    if (movingObjName == "knife") {
        show(knifeHitBtn, true);
        if (controls.button_down("khit") && ready) {
            start_sequence(KnifeShoot(), "KnifeShoot");
            batTimer = -1.0f;
            AudioManager::Play(&AudioManager::batSwing);
            used("knife");
        }
    } else {
        show(knifeHitBtn, false);
    }

    if (batTimer < 1.0f) batTimer = std::min(1.0f, batTimer + time().delta());
}

Task PlayerRay::Shoot() {
    co_await wait(kShotDelay);
    const Template* t = bullet.get();
    const Object* spawn = bulletSpawnPoint.get();
    if (!t || !spawn) {
        log_warn_once("PlayerRay.bullet", object().path(), ": PlayerRay has no ", t ? "bulletSpawnPoint" : "bullet",
                      "; the crossbow shoots nothing");
        co_return;
    }
    Object* carrot = world().instantiate(*t, spawn->position(), spawn->rotation());
    if (!carrot) co_return;
    Projectile* flight = carrot->get_component<Projectile>();
    if (!flight) flight = &carrot->add_component<Projectile>();
    if (Rigidbody* body = carrot->get_component<Rigidbody>())
        body->add_force(spawn->forward() * kReferenceFrameTime * kCarrotForce);
    world().destroy(*carrot, kProjectileLife);
    flight->trace("created");
    start_sequence(changeTag(Ref<Object>(carrot)), "changeTag");
}

Task PlayerRay::changeTag(Ref<Object> flying) {
    co_await wait(kCarrotLive);
    if (Object* carrot = flying.get()) {
        carrot->set_tag("Finish");
        if (const Projectile* flight = carrot->get_component<Projectile>()) flight->trace("retagged");
    }
}

Task PlayerRay::KnifeShoot() {
    co_await wait(kShotDelay);
    // Whatever the hand took or let go of in the meantime stays as it is: the knife flies only if
    // it is still the one held.
    Trace& trace = world().trace();
    if (movingObjName != "knife") {
        if (trace.on()) trace.emit("weapon", {{"weapon", "knife"}, {"thrown", false}, {"held", movingObjName}});
        co_return;
    }
    const Template* t = knife.get();
    const Object* hand = knifeHand.get();
    const Object* spawn = bulletSpawnPoint.get();
    const Object* from = hand ? hand : spawn;
    Object* thrown = t && from ? world().instantiate(*t, from->position(), from->rotation()) : nullptr;
    if (thrown) {
        thrown->set_tag("bullet");
        // It can no longer be picked up.
        for (Obj* descriptor : thrown->get_components<Obj>()) world().destroy(*descriptor);
        Projectile& flight = thrown->add_component<Projectile>();
        flight.kind = "knife";
        if (Rigidbody* body = thrown->get_component<Rigidbody>())
            body->add_force((spawn ? spawn->forward() : from->forward()) * kReferenceFrameTime * kKnifeForce);
        world().destroy(*thrown, kProjectileLife);
        flight.trace("created");
    } else {
        log_warn_once("PlayerRay.knifeThrow", object().path(), ": PlayerRay has no knife template or knife hand",
                      "; the knife leaves the hand without flying");
    }
    if (KnifeTarget* hunter = world().find_object_of_type<KnifeTarget>()) hunter->set_knife_cut(false);
    show(knifeHand, false);
    movingObjName.clear();
    show(dropBtn, false);
    invoke(&PlayerRay::GoKnifeCut, kKnifeCutTime);
}

void PlayerRay::GoKnifeCut() {
    if (KnifeTarget* hunter = world().find_object_of_type<KnifeTarget>()) hunter->set_knife_cut(true);
}

void PlayerRay::on_controller_collider_hit(const ControllerColliderHit& hit) {
    Rigidbody* body = hit.body;
    if (!body || body->is_kinematic) return;
    const Object& owner = body->object();
    if (!owner.compare_tag("Morvek") && !owner.compare_tag("PushObj")) return;
    // The walk the player asks for, not what is left of it once the capsule is held up; never
    // past that walk, so holding the stick against a body shoves it along rather than flings it.
    const FirstPersonController* motor = get_component<FirstPersonController>();
    const Vec3 asked = motor ? Vec3(motor->move_direction().x, 0.0f, motor->move_direction().z) : Vec3(0.0f);
    const float speed = glm::length(asked);
    if (speed <= 0.0f) return;
    const Vec3 along = asked / speed;
    const Vec3 v = body->velocity();
    const float room = speed - glm::dot(v, along);
    const float add = std::min(speed * kReferenceFrameTime * kPushGain, room);
    if (add > 0.0f) body->set_velocity(v + along * add);
}

void PlayerRay::SetHeight(float height) {
    CharacterController* capsule = myCharacter.get();
    if (!capsule) return;
    // The capsule sizes about its centre; the body moves with it so the feet stay where they are
    // and a change of height is never a fall and a landing.
    object().translate(kUp * ((height - capsule->height) * 0.5f));
    capsule->height = height;
}

void PlayerRay::CrouchToggle() {
    const bool wasCrouching = crouch;
    if (!crouch) {
        SetHeight(kCrouchHeight);
        crouch = true;
    } else if (!isRoof) {
        SetHeight(kStandHeight);
        crouch = false;
    }
    Trace& trace = world().trace();
    if (trace.on()) trace.emit("crouch", {{"crouch", crouch}, {"blocked", wasCrouching && crouch}});
    AudioManager::Play(&AudioManager::crouchSniff, 0.5f);
}

// An item descriptor names a row of the item table, or taking it would hold nothing in the hand.
// A template may leave the name to the templates built on it.
LD_CONTENT_RULE(items_are_named_in_the_item_table) {
    for (const Obj* item : ctx.world().find_objects_of_type<Obj>(true))
        if (!PlayerRay::find_item(item->objName) && !(ctx.checking_template && item->objName.empty()))
            ctx.report(&item->object(), "Obj.objName",
                       "\"" + item->objName + "\" is no item of the game");
}

// What "take" works on (items, doors, drawers, cabinet doors) is found only where the look ray
// hits it: a collider on the very object, on one of the layers the look ray sees.
LD_CONTENT_RULE(take_targets_are_on_the_look_layers) {
    const PlayerRay* ray = ctx.world().find_object_of_type<PlayerRay>(true);
    if (!ray) return;
    for (const auto& o : ctx.world().objects()) {
        const char* what = o->get_component<Obj>()         ? "an item"
                           : o->get_component<Takeable>() ? "a piece worked with \"take\""
                                                          : nullptr;
        if (!what) continue;
        bool seen = false;
        for (const Collider* c : o->get_components<Collider>())
            seen = seen || (!c->is_trigger && c->enabled() && ray->myLayer.contains(o->layer()));
        if (!seen)
            ctx.report(o.get(), "layer",
                       std::string(what) + " needs a solid collider of its own on a layer of " +
                           "PlayerRay.myLayer, or the look ray never finds it");
    }
}

// Every row of the item table has its hand object, authored hidden under the hand objects, and a
// world template that can be picked up again after a drop: the item descriptor with the row's name,
// a body that falls, and a collider the look ray hits on the template's own root.
LD_CONTENT_RULE(player_items_are_complete) {
    for (const PlayerRay* ray : ctx.world().find_objects_of_type<PlayerRay>(true)) {
        for (const PlayerRay::Item& item : kItems) {
            const Object* hand = (ray->*item.hand).get();
            const std::string row = std::string("\"") + item.name + "\"";
            if (!hand) {
                ctx.report(&ray->object(), "PlayerRay", "no hand object for " + row);
            } else {
                if (!ray->playerHandObjects ||
                    !hand->is_descendant_of(*ray->playerHandObjects.get()))
                    ctx.report(hand, "PlayerRay",
                               "the hand object of " + row + " is not under playerHandObjects");
                if (hand->active_self())
                    ctx.report(hand, "active", "the hand object of " + row + " must start hidden");
            }
            const Template* world_template = (ray->*item.world).get();
            if (!world_template) {
                ctx.report(&ray->object(), "PlayerRay", "no world template for " + row);
                continue;
            }
            const nlohmann::ordered_json& desc = world_template->description();
            const std::string where = "template \"" + world_template->name() + "\"";
            bool named = false, body = false, collider = false;
            if (auto comps = desc.find("components"); comps != desc.end() && comps->is_array()) {
                // A value of the wrong type is the builder's to report; here it counts as unset.
                auto flag = [](const nlohmann::ordered_json& c, const char* key) {
                    const auto* v = json_values::find(c, key);
                    return v && v->is_boolean() && v->get<bool>();
                };
                for (const auto& c : *comps) {
                    const std::string type = json_values::text_or(c, "type");
                    if (type == "Obj") named = json_values::text_or(c, "objName") == item.name;
                    if (type == "Rigidbody") body = !flag(c, "isKinematic");
                    if (type == "BoxCollider" || type == "SphereCollider" ||
                        type == "CapsuleCollider" || type == "MeshCollider")
                        collider = collider || !flag(c, "isTrigger");
                }
            }
            const std::optional<int> layer =
                layers::find(json_values::text_or(desc, "layer", "Default"));
            if (!named)
                ctx.report(&ray->object(), "PlayerRay", where + " needs an Obj named " + row);
            if (!body)
                ctx.report(&ray->object(), "PlayerRay",
                           where + " needs a Rigidbody that is not kinematic");
            if (!collider || !layer || !ray->myLayer.contains(*layer))
                ctx.report(&ray->object(), "PlayerRay",
                           where + " needs a collider on a layer of PlayerRay.myLayer");
        }
    }
}

}  // namespace ld
