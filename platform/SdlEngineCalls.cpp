// SdlEngineCalls.cpp: the engine calls that forward to its parts (INI, random, sound, input,
// drawing, textures, resources).
#include "platform/SdlEngine.h"

#include "platform/FileSystem.h"
#include "platform/ImageCodec.h"

#include <SDL.h>

#include <chrono>

// ---- INI ---------------------------------------------------------------------------------------

void SdlEngine::IniSetInt(const char* section, const char* key, int value)
{
    // Goes through IniSetString, so the same null checks, missing-file skip and error logging
    // apply to numbers.
    IniSetString(section, key, std::to_string(value).c_str());
}

void SdlEngine::IniSetString(const char* section, const char* key, const char* value)
{
    // A null section or key, or a store with no file set, drops the write without any log line; a
    // null value is written as an empty string.
    if (section == nullptr || key == nullptr || m_ini.GetFile().empty())
        return;
    bool replacedLink = false;
    std::string why;
    // A failed write is logged with the store's reason; a successful one that had to replace a
    // link at the file's path gets a warning instead.
    if (!m_ini.SetString(section, key, value != nullptr ? value : "", &replacedLink, &why))
        m_log.Printf("[E] Engine: can't write %s to %s (%s)", key, m_ini.GetFile().c_str(), why.c_str());
    else if (replacedLink)
        m_log.Printf("[W] A link stood at %s; it was replaced", m_ini.GetFile().c_str());
}

int SdlEngine::IniGetInt(const char* section, const char* key, int def)
{
    // A null section or key returns def without asking the store.
    return section != nullptr && key != nullptr ? m_ini.GetInt(section, key, def) : def;
}

float SdlEngine::IniGetFloat(const char* section, const char* key, float def)
{
    return section != nullptr && key != nullptr ? m_ini.GetFloat(section, key, def) : def;
}

std::string SdlEngine::IniGetString(const char* section, const char* key, const char* def)
{
    // A null default becomes the empty string, which is also what a null section or key returns.
    const std::string fallback = def != nullptr ? def : "";
    return section != nullptr && key != nullptr ? m_ini.GetString(section, key, fallback) : fallback;
}

// ---- Random ------------------------------------------------------------------------------------

void SdlEngine::RandomSeed(std::uint32_t seed)
{
    // 0 seeds from the clock, as a game start wants different deals each time.
    m_random = seed != 0 ? seed
                         : static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

namespace {
std::uint64_t NextRandom(std::uint64_t& state)  // splitmix64: small, fast, same on every platform
{
    // Every call advances the state by one fixed step before mixing, so a given seed always yields
    // the same sequence of numbers.
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
}  // namespace

int SdlEngine::RandomInt(int min, int max)
{
    // An empty or reversed range returns min without drawing, so it leaves the random sequence
    // where it was.
    if (max <= min)
        return min;
    // The span is built in 64 bits so the full int range cannot overflow: min = INT_MIN, max =
    // INT_MAX gives 2^32. For a die, min 1 and max 6 give span 6 and a result of 1 + draw % 6,
    // from 1 to 6.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max) - min) + 1;
    return static_cast<int>(min + static_cast<std::int64_t>(NextRandom(m_random) % span));
}

float SdlEngine::RandomFloat(float min, float max)
{
    // The top 24 bits divided by 2^24 give a value from 0 up to but not including 1 that a float
    // holds exactly; with min 2 and max 4, a unit of 0.5 yields 3.
    const float unit = static_cast<float>(NextRandom(m_random) >> 40) / static_cast<float>(1ull << 24);
    return min + unit * (max - min);
}

// ---- Sound -------------------------------------------------------------------------------------

HEffect SdlEngine::EffectLoad(const char* path) { return m_sound.Load(path, false); }
void SdlEngine::EffectFree(HEffect effect) { m_sound.Free(effect, false); }
HStream SdlEngine::StreamLoad(const char* path) { return m_sound.Load(path, true); }
void SdlEngine::StreamFree(HStream stream) { m_sound.Free(stream, true); }
void SdlEngine::ChannelSetVolume(HChannel channel, int volume) { m_sound.SetVolume(channel, volume); }
void SdlEngine::ChannelSetPanning(HChannel channel, int pan) { m_sound.SetPanning(channel, pan); }
void SdlEngine::ChannelPause(HChannel channel) { m_sound.Pause(channel); }
void SdlEngine::ChannelResume(HChannel channel) { m_sound.Resume(channel); }
void SdlEngine::ChannelStop(HChannel channel) { m_sound.Stop(channel); }
void SdlEngine::ChannelPauseAll() { m_sound.PauseAll(); }
void SdlEngine::ChannelResumeAll() { m_sound.ResumeAll(); }
bool SdlEngine::ChannelIsPlaying(HChannel channel) { return m_sound.IsPlaying(channel); }

HChannel SdlEngine::EffectPlay(HEffect effect, int volume, int pan, float /*pitch: not supported*/, bool loop)
{
    return m_sound.Play(effect, false, volume, pan, loop);
}

HChannel SdlEngine::StreamPlay(HStream stream, bool loop, int volume)
{
    // Streams always play centred (pan 0); only effects take a pan.
    return m_sound.Play(stream, true, volume, 0, loop);
}

// ---- Input -------------------------------------------------------------------------------------

bool SdlEngine::KeyState(int vk) { return m_input.KeyState(vk); }
// While input is held, GetKey and GetChar return 0 and KeyRepeated and GetInputEvent return false,
// but KeyState and GetMousePos still report the live state.
int SdlEngine::GetKey() { return m_bInputHeld ? 0 : m_input.GetKey(); }
bool SdlEngine::KeyRepeated() { return !m_bInputHeld && m_input.IsKeyRepeat(); }
int SdlEngine::GetChar() { return m_bInputHeld ? 0 : m_input.GetChar(); }
void SdlEngine::GetMousePos(float& x, float& y) { m_input.GetMousePos(x, y); }
bool SdlEngine::GetInputEvent(EngineInputEvent& event) { return !m_bInputHeld && m_input.GetInputEvent(event); }

void SdlEngine::SetSystemCursor(int shape)
{
    if (m_options.headless || m_pWindow == nullptr)
        return;
    // Any shape other than 1 falls back to the arrow. Each cursor is created on first use and kept
    // in m_pCursors, and a failed creation is tried again on the next call.
    const int index = shape == 1 ? 1 : 0;
    if (m_pCursors[index] == nullptr)
        m_pCursors[index] = SDL_CreateSystemCursor(index == 1 ? SDL_SYSTEM_CURSOR_HAND : SDL_SYSTEM_CURSOR_ARROW);
    if (m_pCursors[index] != nullptr)
        SDL_SetCursor(m_pCursors[index]);
}

// ---- Drawing -----------------------------------------------------------------------------------

bool SdlEngine::BeginScene(HTarget target)
{
    return m_renderer.BeginScene(target);
}

// A screen that did not change is not presented again: the window still shows it.
void SdlEngine::EndScene()
{
    // Present runs only when the renderer's EndScene succeeds and either the screen changed or the
    // window needs its picture again. The OR keeps m_bPresented true once any swap happened in
    // this frame.
    if (m_renderer.EndScene() && (m_renderer.ScreenChanged() || m_bPresentDue))
        m_bPresented = Present() || m_bPresented;
}

void SdlEngine::Clear(std::uint32_t color) { m_renderer.Clear(color); }
void SdlEngine::RenderQuad(const EngineQuad& quad) { m_renderer.RenderQuad(quad); }
void SdlEngine::SetClipping(int x, int y, int w, int h) { m_renderer.SetClipping(x, y, w, h); }
void SdlEngine::SetClampAddressing() { m_renderer.SetClampAddressing(); }

void SdlEngine::SetTransform(float x, float y, float dx, float dy, float rotation, float hscale, float vscale)
{
    m_renderer.SetTransform(x, y, dx, dy, rotation, hscale, vscale);
}

// ---- Render targets and textures ---------------------------------------------------------------

HTarget SdlEngine::TargetCreate(int width, int height, bool /*zbuffer: 2D needs none*/)
{
    return m_renderer.TargetCreate(width, height);
}

void SdlEngine::TargetFree(HTarget target) { m_renderer.TargetFree(target); }
HTexture SdlEngine::TargetGetTexture(HTarget target) { return m_renderer.TargetGetTexture(target); }
// Passes no pixel data, unlike TextureLoadFromMemory, which hands the decoded image to the same
// call.
HTexture SdlEngine::TextureCreate(int width, int height) { return m_renderer.TextureCreate(width, height, nullptr); }
void SdlEngine::TextureFree(HTexture texture) { m_renderer.TextureFree(texture); }
int SdlEngine::TextureGetWidth(HTexture texture) { return m_renderer.TextureGetWidth(texture); }
int SdlEngine::TextureGetHeight(HTexture texture) { return m_renderer.TextureGetHeight(texture); }
void SdlEngine::TextureUnlock(HTexture texture) { m_renderer.TextureUnlock(texture); }

std::uint32_t* SdlEngine::TextureLock(HTexture texture, bool readOnly, int x, int y, int w, int h)
{
    return m_renderer.TextureLock(texture, readOnly, x, y, w, h);
}

HTexture SdlEngine::TextureLoad(const char* path)
{
    std::vector<std::uint8_t> bytes;
    // A null path or an unreadable file is logged and returns handle 0, the failure value every
    // texture call here uses.
    if (path == nullptr || !fs_layer::ReadWholeFile(path, bytes)) {
        m_log.Printf("[E] Engine: can't open texture file %s", path != nullptr ? path : "(null)");
        return 0;
    }
    const HTexture texture = TextureLoadFromMemory(bytes.data(), bytes.size());
    // Logged apart from the open failure; a renderer that is not ready also ends up here, since
    // TextureLoadFromMemory returns 0 for it too.
    if (texture == 0)
        m_log.Printf("[E] Engine: can't decode texture file %s", path);
    return texture;
}

HTexture SdlEngine::TextureLoadFromMemory(const std::uint8_t* data, std::size_t size)
{
    int width = 0, height = 0;
    std::vector<std::uint32_t> pixels;
    // When the renderer is not ready, 0 is returned before decoding, and nothing is logged here.
    if (!m_renderer.IsReady() || !image_codec::Decode(data, size, width, height, pixels))
        return 0;
    return m_renderer.TextureCreate(width, height, pixels.data());
}

bool SdlEngine::SaveScreenshot(const char* hostPath)
{
    // A null path returns false without writing; no reason is passed back to the caller.
    return hostPath != nullptr && WriteScreenshot(hostPath);
}

// ---- Resources ---------------------------------------------------------------------------------

bool SdlEngine::ResourceLoad(const char* path, std::vector<std::uint8_t>& out)
{
    // A null path returns false without touching out.
    return path != nullptr && fs_layer::ReadWholeFile(path, out);
}
