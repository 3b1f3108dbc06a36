// What one frame's blits cost on the 16-bit screen, depending on the pixel
// format of the images. The game never converts its images to the display
// format, so the format they are stored in is the format they are blitted
// in; this is why the background and the bricks are 8-bit indexed PNGs.
//
// A frame here is what the game draws every frame in play: clear the
// screen, the whole background, the whole colour-keyed brick layer holding
// a level's bricks, then three small colour-keyed sprites (bat, ball and a
// falling brick). No flip: only the blits are timed.
//
// Run from the repository root (it reads GFX/):  build/tools/blit_bench
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

SDL_Surface* screen = nullptr;

enum class Form { Indexed, Rgb24, Rgb32, AsLoaded };

struct Sources {
    SDL_Surface* background = nullptr;
    SDL_Surface* layer = nullptr;
    SDL_Surface* sprites[3] = {};

    Sources() = default;
    Sources(const Sources&) = delete;
    Sources& operator=(const Sources&) = delete;
    ~Sources()
    {
        SDL_FreeSurface(background);
        SDL_FreeSurface(layer);
        for (SDL_Surface* sprite : sprites) {
            SDL_FreeSurface(sprite);
        }
    }
    bool Complete() const { return background && layer && sprites[0] && sprites[1] && sprites[2]; }
};

SDL_Surface* Load(const char* name)
{
    const std::string path = std::string("GFX/") + name;
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (!surface) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), IMG_GetError());
    }
    return surface;
}

// The brick layer: a second background surface wiped to value 0 and
// filled with a level's bricks, rows of 4-, 3-, 2- and 1-hit bricks.
SDL_Surface* MakeLayer()
{
    SDL_Surface* layer = Load("TAUSTA.png");
    SDL_Surface* bricks[5] = {};
    bool ok = layer != nullptr;
    for (int i = 0; i < 5; ++i) {
        const std::string name = "B" + std::to_string(i) + ".png";
        bricks[i] = Load(name.c_str());
        ok = ok && bricks[i];
    }
    if (ok) {
        SDL_FillRect(layer, nullptr, 0);
        SDL_SetColorKey(layer, SDL_SRCCOLORKEY, 0);
        const int rows[15] = { 4, 4, 3, 3, 2, 2, 2, 1, 1, 1, 1, 0, 0, 0, 0 };
        for (int row = 0; row < 15; ++row) {
            for (int col = 0; col < 20; ++col) {
                const bool inField = col >= 5 && col < 15;
                SDL_Rect at = { static_cast<Sint16>(32 * col), static_cast<Sint16>(16 * row), 32, 16 };
                SDL_BlitSurface(bricks[inField ? rows[row] : 0], nullptr, layer, &at);
            }
        }
    }
    for (SDL_Surface* brick : bricks) {
        SDL_FreeSurface(brick);
    }
    if (!ok) {
        SDL_FreeSurface(layer);
        return nullptr;
    }
    return layer;
}

// A copy of the surface in a true-colour format of the given depth; value 0
// stays black, so colour key 0 keeps meaning the same pixels.
SDL_Surface* ToTrueColour(SDL_Surface* source, int bits)
{
    if (!source) {
        return nullptr;
    }
    const Uint32 red = bits == 32 ? 0x00ff0000u : 0x000000ffu;
    const Uint32 blue = bits == 32 ? 0x000000ffu : 0x00ff0000u;
    SDL_Surface* shape = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, bits, red, 0x0000ff00u, blue, 0);
    SDL_Surface* copy = shape ? SDL_ConvertSurface(source, shape->format, SDL_SWSURFACE) : nullptr;
    SDL_FreeSurface(shape);
    SDL_FreeSurface(source);
    return copy;
}

// An 8-bit copy using the background's palette, for files not stored 8-bit.
SDL_Surface* ToIndexed(SDL_Surface* source, SDL_PixelFormat* indexed)
{
    if (!source || source->format->BitsPerPixel == 8 || !indexed) {
        return source;
    }
    SDL_Surface* copy = SDL_ConvertSurface(source, indexed, SDL_SWSURFACE);
    SDL_FreeSurface(source);
    return copy;
}

void MakeSources(Form form, Sources& out)
{
    out.background = Load("TAUSTA.png");
    out.layer = MakeLayer();
    out.sprites[0] = Load("MAILA.png");
    out.sprites[1] = Load("PALLO.png");
    out.sprites[2] = Load("B1.png");
    if (!out.Complete()) {
        return;
    }
    SDL_Surface** all[5] = { &out.background, &out.layer, &out.sprites[0], &out.sprites[1], &out.sprites[2] };
    if (form == Form::Indexed) {
        SDL_Surface* reference = Load("TAUSTA.png");
        SDL_PixelFormat* indexed = reference && reference->format->BitsPerPixel == 8 ? reference->format : nullptr;
        for (SDL_Surface** surface : all) {
            *surface = ToIndexed(*surface, indexed);
        }
        SDL_FreeSurface(reference);
    } else if (form == Form::Rgb24 || form == Form::Rgb32) {
        for (SDL_Surface** surface : all) {
            *surface = ToTrueColour(*surface, form == Form::Rgb24 ? 24 : 32);
        }
    }
    if (!out.Complete()) {
        return;
    }
    for (int i = 1; i < 5; ++i) {
        SDL_SetColorKey(*all[i], SDL_SRCCOLORKEY, 0);
    }
}

void DrawFrame(const Sources& sources)
{
    SDL_FillRect(screen, nullptr, 0);
    SDL_BlitSurface(sources.background, nullptr, screen, nullptr);
    SDL_BlitSurface(sources.layer, nullptr, screen, nullptr);
    const Sint16 spots[3][2] = { { 250, 380 }, { 300, 300 }, { 330, 260 } };
    for (int i = 0; i < 3; ++i) {
        SDL_Rect at = { spots[i][0], spots[i][1], 0, 0 };
        SDL_BlitSurface(sources.sprites[i], nullptr, screen, &at);
    }
}

void Frame(benchmark::State& state, Form form)
{
    Sources sources;
    MakeSources(form, sources);
    if (!sources.Complete()) {
        state.SkipWithError("could not load or convert GFX/ (run from the repository root)");
        return;
    }
    for (auto _ : state) { // NOLINT(clang-analyzer-deadcode.DeadStores): the benchmark's loop counter is never read
        DrawFrame(sources);
        benchmark::DoNotOptimize(screen->pixels);
        benchmark::ClobberMemory();
    }
    state.SetLabel("background " + std::to_string(sources.background->format->BitsPerPixel) + "-bit, layer " +
                   std::to_string(sources.layer->format->BitsPerPixel) + "-bit");
}

BENCHMARK_CAPTURE(Frame, indexed_8bit, Form::Indexed)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Frame, rgb_24bit, Form::Rgb24)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Frame, rgb_32bit, Form::Rgb32)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(Frame, committed_files, Form::AsLoaded)->Unit(benchmark::kMicrosecond);

}

int main(int argc, char** argv)
{
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "SDL_Init: %s\n", SDL_GetError());
        return 1;
    }
    screen = SDL_SetVideoMode(640, 400, 16, SDL_HWSURFACE | SDL_DOUBLEBUF | SDL_FULLSCREEN);
    if (!screen) {
        std::fprintf(stderr, "SDL_SetVideoMode: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    SDL_Quit();
    return 0;
}
