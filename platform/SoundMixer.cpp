// SoundMixer.cpp: SDL_mixer behind the engine's sound calls.
#include "platform/SoundMixer.h"

#include "platform/EngineLog.h"
#include "platform/FileSystem.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

// What the search's thread and the mixer share. The thread writes the outcome, then marks itself
// done; a mixer that closes first marks the search left, and from then on neither looks at what
// the other does: the thread's copy keeps this alive.
struct SoundMixer::Search {
    enum : int { kRunning, kDone, kLeft };
    std::atomic<int> state{kRunning};
    bool initialised = false;  // SDL's audio subsystem is up (the mixer's owner quits it)
    bool opened = false;       // and the mixer's device is open
    std::string failure;       // why not
};

namespace {
// Handles are never reused within the process, not even by a later engine.
std::uint32_t g_nextSound = 1;
HChannel g_nextChannel = 1;
std::atomic<bool> g_bSearchLeft{false};

int MixVolume(int volume)
{
    return std::clamp(volume, 0, 100) * MIX_MAX_VOLUME / 100;
}

void ApplyPan(int channel, int pan)
{
    pan = std::clamp(pan, -100, 100);
    const int left = pan <= 0 ? 255 : 255 * (100 - pan) / 100;
    const int right = pan >= 0 ? 255 : 255 * (100 + pan) / 100;
    Mix_SetPanning(channel, static_cast<Uint8>(left), static_cast<Uint8>(right));
}

extern "C" void DropAlsaComplaint(const char*, int, const char*, int, const char*, ...) {}

// The sound libraries that SDL tries in turn print their own complaints on stderr where no device
// or server answers, unless the program gives them a way of its own. SDL loads each library itself
// when it tries it; loaded here first and kept loaded, each is the same library SDL gets, with
// what is set here. SDL's error says why in the log's one line; where a library is missing, SDL
// has none to try either, and where a setting is missing the library is left as it is.
// - ALSA ("cannot find card '0'" ... "Unknown PCM default": eight lines where no sound card is):
//   its error hook, which drops them.
// - PulseAudio's client ("Failed to create secure directory" for a user without a home or
//   runtime folder, "XDG_RUNTIME_DIR ... is not owned by us" under sudo): its log's target, set to
//   none (a user's PULSE_LOG_SYSLOG or PULSE_LOG_JOURNAL still takes them there).
void QuietSoundLibraries()
{
    static const bool done = [] {
        if (void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
            using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
            using SetHandler = int (*)(Handler);
            if (const auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler")))
                set(&DropAlsaComplaint);
        }
        // The log belongs to the client library's common part, which libpulse loads with itself.
        if (void* pulse = ::dlopen("libpulse.so.0", RTLD_NOW | RTLD_LOCAL)) {
            using Parse = void* (*)(const char*);
            using Use = void (*)(void*);
            const auto parse = reinterpret_cast<Parse>(::dlsym(pulse, "pa_log_parse_target"));
            const auto set = reinterpret_cast<Use>(::dlsym(pulse, "pa_log_set_target"));
            const auto free = reinterpret_cast<Use>(::dlsym(pulse, "pa_log_target_free"));
            void* none = parse != nullptr && set != nullptr && free != nullptr ? parse("null") : nullptr;
            if (none != nullptr) {
                set(none);  // copied
                free(none);
            }
        }
        return true;
    }();
    (void)done;
}
}  // namespace

SoundMixer::~SoundMixer()
{
    Close();
}

void SoundMixer::PrepareOpen(bool headless, bool noAudio, EngineLog& log)
{
    m_pLog = &log;
    if (noAudio) {
        log.Printf("[W] Engine: no audio device (%s), sound is off", "turned off");
        return;
    }
    // Hints are set here, on the main thread: SDL's hints are not guarded against a second thread.
    if (headless)
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
    else
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the program handles them (StopSignals.h)
    m_bWindow = !headless;
    m_device = EDevice::kDue;
}

void SoundMixer::StartOpening()
{
    if (m_device != EDevice::kDue)
        return;
    m_device = EDevice::kOpening;
    m_pSearch = std::make_shared<Search>();
    m_opener = std::thread(&SoundMixer::OpenDevice, m_pSearch);
}

// SDL's audio subsystem and the mixer's device are touched by this thread alone until it is done;
// the main thread only starts using them after joining it. A search left by the mixer meanwhile
// opens nothing more, and leaves SDL as it is: the program is ending.
void SoundMixer::OpenDevice(const std::shared_ptr<Search>& search)
{
    QuietSoundLibraries();
    search->initialised = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (!search->initialised) {
        search->failure = SDL_GetError();
    } else if (search->state.load() == Search::kRunning) {
        Mix_Init(MIX_INIT_OGG);
        search->opened = Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) == 0;
        if (!search->opened)
            search->failure = Mix_GetError();  // quitting may replace it
    }
    int running = Search::kRunning;
    search->state.compare_exchange_strong(running, Search::kDone);
}

bool SoundMixer::FinishOpening(bool wait)
{
    if (m_device != EDevice::kOpening)
        return true;
    if (!wait && m_pSearch->state.load() != Search::kDone)
        return false;
    m_opener.join();
    TakeDevice();
    return true;
}

void SoundMixer::TakeDevice()
{
    const std::shared_ptr<Search> search = std::move(m_pSearch);
    if (!search->opened) {
        if (search->initialised) {
            Mix_Quit();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
        m_device = EDevice::kNone;
        m_pLog->Printf("[W] Engine: no audio device (%s), sound is off", search->failure.c_str());
        for (const auto& entry : m_pending)
            (entry.second.stream ? m_streams : m_effects)[entry.first] = nullptr;  // muted, as loaded
        m_pending.clear();
        return;
    }
    Mix_AllocateChannels(kChannels);
    Mix_ReserveChannels(kStreamChannels);
    m_device = EDevice::kOpen;
    if (m_bWindow) {
        const char* driver = SDL_GetCurrentAudioDriver();
        m_pLog->Printf("[I] Engine: audio device open (%s)", driver != nullptr ? driver : "?");
    }
    for (auto& entry : m_pending)
        (entry.second.stream ? m_streams : m_effects)[entry.first] = Decode(entry.second.bytes, entry.second.path.c_str());
    m_pending.clear();
}

bool SoundMixer::SearchLeftRunning()
{
    return g_bSearchLeft.load();
}

Mix_Chunk* SoundMixer::Decode(const std::vector<std::uint8_t>& bytes, const char* path)
{
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (chunk == nullptr)
        m_pLog->Printf("[E] Engine: can't decode sound file %s (%s)", path, Mix_GetError());
    return chunk;
}

void SoundMixer::Close()
{
    m_pending.clear();  // first: a device found now need not decode what is freed at once
    int running = Search::kRunning;
    if (m_device == EDevice::kOpening && m_pSearch->state.compare_exchange_strong(running, Search::kLeft)) {
        // Still searching: a sound server that took the connection may never answer. The program
        // ends without it, and nothing of SDL's is shut down beside it (SdlEngine::Shutdown).
        m_opener.detach();
        m_pSearch.reset();
        m_device = EDevice::kNone;
        g_bSearchLeft = true;
        m_pLog->Printf("[I] Engine: the search for an audio device had not ended; it is not waited for");
    }
    FinishOpening(true);  // one that has ended is taken, and closed below
    if (m_device == EDevice::kOpen)
        Mix_HaltChannel(-1);
    for (auto* sounds : {&m_effects, &m_streams}) {
        for (auto& entry : *sounds)
            if (entry.second != nullptr)
                Mix_FreeChunk(entry.second);
        sounds->clear();
    }
    std::fill(m_owner.begin(), m_owner.end(), 0);
    const bool open = m_device == EDevice::kOpen;
    m_device = EDevice::kNone;
    if (!open)
        return;
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::uint32_t SoundMixer::Load(const char* path, bool stream)
{
    std::vector<std::uint8_t> bytes;
    if (path == nullptr || !fs_layer::ReadWholeFile(path, bytes) || bytes.empty()) {
        if (m_pLog != nullptr)
            m_pLog->Printf("[E] Engine: can't open sound file %s", path != nullptr ? path : "(null)");
        return 0;
    }
    FinishOpening(false);
    if (m_device == EDevice::kDue || m_device == EDevice::kOpening) {
        const std::uint32_t handle = g_nextSound++;
        m_pending[handle] = Pending{path, std::move(bytes), stream};
        return handle;
    }
    Mix_Chunk* chunk = nullptr;
    if (m_device == EDevice::kOpen && (chunk = Decode(bytes, path)) == nullptr)
        return 0;
    const std::uint32_t handle = g_nextSound++;
    (stream ? m_streams : m_effects)[handle] = chunk;
    return handle;
}

void SoundMixer::Free(std::uint32_t sound, bool stream)
{
    m_pending.erase(sound);
    auto& sounds = stream ? m_streams : m_effects;
    const auto it = sounds.find(sound);
    if (it == sounds.end())
        return;
    if (it->second != nullptr)
        Mix_FreeChunk(it->second);  // halts the channels that play it
    sounds.erase(it);
}

int SoundMixer::FreeStreamChannel() const
{
    for (int channel = 0; channel < kStreamChannels; ++channel)
        if (Mix_Playing(channel) == 0)
            return channel;
    return -1;
}

HChannel SoundMixer::Play(std::uint32_t sound, bool stream, int volume, int pan, bool loop)
{
    if (m_device == EDevice::kDue || !FinishOpening(false)) {
        if (!m_bToldEarlyPlay)
            m_pLog->Printf("[I] Engine: sound asked for before the audio device was open is not played");
        m_bToldEarlyPlay = true;
        return 0;
    }
    const auto& sounds = stream ? m_streams : m_effects;
    const auto it = sounds.find(sound);
    if (m_device != EDevice::kOpen || it == sounds.end() || it->second == nullptr)
        return 0;
    int channel = stream ? FreeStreamChannel() : -1;
    if (stream && channel < 0)
        return 0;
    channel = Mix_PlayChannel(channel, it->second, loop ? -1 : 0);
    if (channel < 0 || channel >= kChannels)
        return 0;
    Mix_Volume(channel, MixVolume(volume));
    ApplyPan(channel, pan);
    const HChannel handle = g_nextChannel++;
    m_owner[static_cast<std::size_t>(channel)] = handle;
    return handle;
}

int SoundMixer::ChannelOf(HChannel channel) const
{
    if (channel == 0 || m_device != EDevice::kOpen)
        return -1;
    const auto it = std::find(m_owner.begin(), m_owner.end(), channel);
    return it == m_owner.end() ? -1 : static_cast<int>(it - m_owner.begin());
}

void SoundMixer::SetVolume(HChannel channel, int volume)
{
    const int index = ChannelOf(channel);
    if (index >= 0)
        Mix_Volume(index, MixVolume(volume));
}

void SoundMixer::SetPanning(HChannel channel, int pan)
{
    const int index = ChannelOf(channel);
    if (index >= 0)
        ApplyPan(index, pan);
}

void SoundMixer::Pause(HChannel channel)
{
    const int index = ChannelOf(channel);
    if (index >= 0)
        Mix_Pause(index);
}

void SoundMixer::Resume(HChannel channel)
{
    const int index = ChannelOf(channel);
    if (index >= 0)
        Mix_Resume(index);
}

void SoundMixer::Stop(HChannel channel)
{
    const int index = ChannelOf(channel);
    if (index < 0)
        return;
    Mix_HaltChannel(index);
    m_owner[static_cast<std::size_t>(index)] = 0;
}

void SoundMixer::PauseAll()
{
    if (m_device == EDevice::kOpen)
        Mix_Pause(-1);
}

void SoundMixer::ResumeAll()
{
    if (m_device == EDevice::kOpen)
        Mix_Resume(-1);
}

bool SoundMixer::IsPlaying(HChannel channel)
{
    const int index = ChannelOf(channel);
    return index >= 0 && Mix_Playing(index) != 0 && Mix_Paused(index) == 0;
}
