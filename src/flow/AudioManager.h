#pragma once
#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace ld {

class AudioSource;

// The sound bank: one clip per named effect of the house, played once on the bank's own source at
// a volume scale after a delay. Callers name a clip by its field and reach the bank through
// Instance at the moment they play, e.g. AudioManager::Play(&AudioManager::door).
class AudioManager : public Component {
public:
    // The first live bank of the scene; a destroyed one reads as none.
    static Ref<AudioManager> Instance;

    Ref<AudioSource> mySource;

    Asset<AudioClip> crouchSniff;
    Asset<AudioClip> drawer;
    Asset<AudioClip> metalCabinetOpen;
    Asset<AudioClip> metalCabinetClose;
    Asset<AudioClip> cabinet;
    Asset<AudioClip> fridgeDoor;
    Asset<AudioClip> carOpen;
    Asset<AudioClip> carClose;
    Asset<AudioClip> takeItem;
    Asset<AudioClip> DropItem;
    Asset<AudioClip> bed;
    Asset<AudioClip> door;
    Asset<AudioClip> scream;
    Asset<AudioClip> taunt1;
    Asset<AudioClip> taunt3;
    Asset<AudioClip> chase;
    Asset<AudioClip> hit;
    Asset<AudioClip> dayEffect;
    Asset<AudioClip> gearClick;
    Asset<AudioClip> safeOpen;
    Asset<AudioClip> closetDoor;
    Asset<AudioClip> siphonSfx;
    Asset<AudioClip> waterFoodStep;
    Asset<AudioClip> cough;
    Asset<AudioClip> pianoFX;
    Asset<AudioClip> tape;
    Asset<AudioClip> tvJumpscare;
    Asset<AudioClip> cardAccess;
    Asset<AudioClip> bigCaseOpen;
    Asset<AudioClip> caseClose;
    Asset<AudioClip> caseCreak;
    Asset<AudioClip> guillotine;
    Asset<AudioClip> screwdriver;
    Asset<AudioClip> unLock;
    Asset<AudioClip> craft;
    Asset<AudioClip> garageDoor;
    Asset<AudioClip> lever;
    Asset<AudioClip> gateOpen;
    Asset<AudioClip> cut;
    Asset<AudioClip> sawWood;
    Asset<AudioClip> enterCar;
    Asset<AudioClip> exitCar;
    Asset<AudioClip> woodCreack;
    Asset<AudioClip> monsterDie;
    Asset<AudioClip> crossbowSwing;
    Asset<AudioClip> batSwing;
    Asset<AudioClip> bearTrap;
    Asset<AudioClip> hearthBeat;
    Asset<AudioClip> valveTurn;
    Asset<AudioClip> wrench;
    Asset<AudioClip> hitBat;

    // Plays `clip` once after `delay` seconds, never in the requesting frame.
    void PlaySound(Asset<AudioClip> clip, float volume, float delay);
    Task Play_Sound(Asset<AudioClip> clip, float volume, float delay);

    // The registered bank's clip `clip` through PlaySound; nothing when there is no bank.
    static void Play(Asset<AudioClip> AudioManager::*clip, float volume = 1.0f, float delay = 0.0f);

    void start() override;
};

}  // namespace ld
