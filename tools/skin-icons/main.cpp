// skin-icons: renders one square picture per skin of the racer rig with the game's renderer, for
// the shop's icon strip. It loads the icon studio scene, wears each skin in turn on its
// StoreSkinChanger and saves the frame.
//
//   skin-icons CONTENT_DIR OUT_DIR [SIZE]    (writes OUT_DIR/skin0.png ...; SIZE pixels, 256)
//
// Needs a display (xvfb-run -a -s "-screen 0 1280x1024x24" on a machine without one).
// Exit status: 0 when every picture was written, 1 on a failure, 2 on a usage error.

#include <filesystem>
#include <iostream>
#include <string>

#include "engine/EngineModules.h"
#include "engine/assets/SceneManager.h"
#include "engine/core/Engine.h"
#include "engine/render/RenderService.h"
#include "game/GameTypes.h"
#include "game/shop/StoreSkinChanger.h"

namespace {

constexpr const char* StudioScene = "scenes/tools/skin-icons.scene.json";
constexpr int MaxLoadFrames = 600;
/// Frames between wearing a skin and saving it, so the pose and the shadows settle.
constexpr int SettleFrames = 3;

StoreSkinChanger* LoadStudio(engine::Engine& engine) {
    auto load = engine.Scenes().LoadSceneAsync(StudioScene);
    for (int i = 0; i < MaxLoadFrames && !load->IsDone(); ++i) {
        engine.Step();
    }
    if (!load->IsDone() || load->Failed()) {
        std::cerr << "skin-icons: cannot load " << StudioScene << ": "
                  << (load->IsDone() ? load->Error() : std::string("timed out")) << '\n';
        return nullptr;
    }
    engine.StepFrames(2);  // the studio's Start
    const auto changers = engine.Scenes().FindAll<StoreSkinChanger>();
    return changers.empty() ? nullptr : changers.front();
}

bool SavePicture(engine::Engine& engine, StoreSkinChanger& model, int skin,
                 const std::filesystem::path& out) {
    model.ChangeSkin(skin);
    engine.StepFrames(SettleFrames);
    bool saved = false;
    auto& render = engine.GetService<engine::RenderService>();
    const engine::HandlerId id =
        render.ScreenshotSaved.Add([&saved](const std::string&, bool ok) { saved = ok; });
    render.RequestScreenshot((out / ("skin" + std::to_string(skin) + ".png")).string());
    engine.StepFrames(1);
    render.ScreenshotSaved.Remove(id);
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::cerr << "usage: skin-icons CONTENT_DIR OUT_DIR [SIZE]\n";
        return 2;
    }
    const int size = argc == 4 ? std::stoi(argv[3]) : 256;
    std::filesystem::create_directories(argv[2]);
    engine::EngineConfig config;
    config.contentDir = argv[1];
    engine::Engine engine(config);
    engine::InstallModules(engine);
    RegisterGameTypes(engine.Types());
    std::string error;
    if (!engine.GetService<engine::RenderService>().OpenWindow({"skin-icons", size, size}, error)) {
        std::cerr << "skin-icons: no window (" << error << ")\n";
        return 1;
    }
    StoreSkinChanger* model = LoadStudio(engine);
    if (model == nullptr) {
        std::cerr << "skin-icons: the studio has no StoreSkinChanger\n";
        return 1;
    }
    for (int skin = 0; skin < model->SkinsCount(); ++skin) {
        if (!SavePicture(engine, *model, skin, argv[2])) {
            std::cerr << "skin-icons: skin " << skin << " was not saved\n";
            return 1;
        }
    }
    std::cout << "skin-icons: " << model->SkinsCount() << " pictures in " << argv[2] << '\n';
    return 0;
}
