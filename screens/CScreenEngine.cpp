// CScreenEngine.cpp: the screens' engine calls, each harmless when there is no engine.
#include "screens/CScreenEngine.h"

#include "app/Globals.h"
#include "progress/CProfileStore.h"

namespace {

int EffectVolume()
{
    return g_pProfileStore != nullptr ? g_pProfileStore->m_current.m_nEffectVolume : 100;
}

}  // namespace

// A held key acts once here: every key of the menus and windows opens, closes or switches something.
int CScreenEngine::LastKey() const
{
    // The answer is 0 whenever the engine flags the key as an auto-repeat, so a held key gives its
    // code only on frames the engine does not flag. With no engine the answer is also 0.
    return Get() != nullptr && !Get()->KeyRepeated() ? Get()->GetKey() : 0;
}

bool CScreenEngine::KeyHeld(int key) const
{
    return Get() != nullptr && Get()->KeyState(key);
}

HEffect CScreenEngine::LoadSound(const char* path) const
{
    return Get() != nullptr && path != nullptr ? Get()->EffectLoad(path) : 0;
}

void CScreenEngine::FreeSound(HEffect effect) const
{
    if (Get() != nullptr && effect != 0)
        Get()->EffectFree(effect);
}

HChannel CScreenEngine::PlaySound(HEffect effect, bool loop) const
{
    // This passes a pitch of 1.0f, so both overloads share the engine and null-handle checks of
    // the three-argument one.
    return PlaySound(effect, loop, 1.0f);
}

HChannel CScreenEngine::PlaySound(HEffect effect, bool loop, float pitch) const
{
    if (Get() == nullptr || effect == 0)
        return 0;
    // Arguments go as volume, pan 0, pitch, loop. With no engine or an effect handle of 0, this
    // returns channel 0 and nothing plays.
    return Get()->EffectPlay(effect, EffectVolume(), 0, pitch > 0.0f ? pitch : 1.0f, loop);
}

bool CScreenEngine::IsChannelPlaying(HChannel channel) const
{
    // Channel 0 reports not playing without asking the engine.
    return Get() != nullptr && channel != 0 && Get()->ChannelIsPlaying(channel);
}

void CScreenEngine::StopChannel(HChannel channel) const
{
    if (Get() != nullptr && channel != 0)
        Get()->ChannelStop(channel);
}

void CScreenEngine::Clear(std::uint32_t colour) const
{
    if (Get() != nullptr)
        Get()->Clear(colour);
}

void CScreenEngine::MinimizeFocusWindow() const
{
    if (Get() != nullptr)
        Get()->MinimizeWindow();
}
