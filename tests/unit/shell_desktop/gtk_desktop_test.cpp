// The GTK menus and tray on a real (virtual) display and session bus, run by run_gtk.sh in three
// settings: a tray host on the bus ("present"), a bus without one ("absent"), no bus ("no_bus").
// GTK runs its loop on the test's main thread; the checks run on a worker, as commands would.
#include <gtest/gtest.h>

#include <gtk/gtk.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gtk/gtk_shell.hpp"
#include "platform/gtk/menus_gtk.hpp"
#include "platform/gtk/tray_gtk.hpp"
#include "tests/support/assert_ok.hpp"

namespace velmora::platform::gtk {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<fs::path> pictures_in(const fs::path& folder) {
  std::vector<fs::path> out;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) out.push_back(entry.path());
  return out;
}

Menu sample_menu() {
  Menu menu;
  MenuItem show;
  show.id = "show";
  show.text = "显示面板";
  show.accelerator = Accelerator{"Cmd+H", true, false, false, false, "h"};
  show.icon = std::make_shared<Image>(Image{2, 2, std::vector<std::uint8_t>(16, 200)});
  MenuItem pin;
  pin.kind = MenuItemKind::Check;
  pin.id = "pin";
  pin.text = "置顶";
  pin.checked = true;
  MenuItem more;
  more.kind = MenuItemKind::Submenu;
  more.id = "more";
  more.text = "更多";
  more.items = {MenuItem{MenuItemKind::Separator, "sep", "", true, false, std::nullopt, nullptr, {}}};
  menu.items = {show, pin, more};
  return menu;
}

// Chooses the item at `index` of every popup shown now; the number of popups found.
int choose_in_open_popups(std::size_t index) {
  int found = 0;
  GList* toplevels = gtk_window_list_toplevels();
  for (GList* node = toplevels; node != nullptr; node = node->next) {
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(node->data));
    if (child == nullptr || !GTK_IS_MENU(child) || !gtk_widget_get_visible(GTK_WIDGET(node->data))) continue;
    ++found;
    GList* items = gtk_container_get_children(GTK_CONTAINER(child));
    if (GList* item = g_list_nth(items, static_cast<guint>(index))) {
      gtk_menu_shell_activate_item(GTK_MENU_SHELL(child), GTK_WIDGET(item->data), TRUE);
    }
    g_list_free(items);
  }
  g_list_free(toplevels);
  return found;
}

TEST(GtkDesktopTest, MenusAndTrayOnTheDesktop) {
  const char* setting_env = std::getenv("VELMORA_TEST_TRAY_HOST");
  if (setting_env == nullptr) GTEST_SKIP() << "run by run_gtk.sh";
  const std::string setting = setting_env;
  const fs::path runtime = std::getenv("XDG_RUNTIME_DIR");

  int argc = 1;
  char name[] = "gtk_desktop_test";
  char* args[] = {name, nullptr};
  char** argv = args;
  ASSERT_OK(init_toolkit(argc, argv));
  if (setting == "present") {
    g_bus_own_name(G_BUS_TYPE_SESSION, "org.kde.StatusNotifierWatcher", G_BUS_NAME_OWNER_FLAGS_NONE, nullptr, nullptr,
                   nullptr, nullptr, nullptr);
  }
  ShellConfig config;
  config.website_data_folder = runtime / "web-data";
  config.website_cache_folder = runtime / "web-cache";
  config.serve_app = [](std::string_view) -> std::optional<SchemeAnswer> {
    return SchemeAnswer{"text/html", "<html><body></body></html>", std::nullopt};
  };
  auto shell = GtkShell::create(std::move(config));
  ASSERT_OK(shell);
  WindowOptions main_window;
  main_window.label = "main";
  ASSERT_OK((*shell)->create_window(main_window));

  GtkMenus menus(**shell);
  GtkTray tray(**shell, menus);
  std::mutex heard_mutex;
  std::vector<MenuActivation> heard;
  menus.add_listener([&](const MenuActivation& a) {
    std::lock_guard lock(heard_mutex);
    heard.push_back(a);
  });

  // The checks; the loop ends whichever way they end.
  auto checks = [&] {
    for (int i = 0; i < 100 && !(*shell)->window_visible("main").value_or(false); ++i) std::this_thread::sleep_for(50ms);

    // Popups: over a window, at a point or at the pointer; a choice comes back with its state.
    EXPECT_OK(menus.popup(sample_menu(), "main", Point{10, 10}));
    EXPECT_EQ(menus.popup(sample_menu(), "nope", std::nullopt).error(), "窗口不存在：nope");
    int popups = 0;
    for (int i = 0; i < 100 && popups == 0; ++i) {
      std::this_thread::sleep_for(20ms);
      ASSERT_OK((*shell)->run_on_main([&] { popups = choose_in_open_popups(1); }));
    }
    EXPECT_EQ(popups, 1);
    // The popup is destroyed after it closes; its choice has been reported by then.
    ASSERT_OK((*shell)->run_on_main([] {}));
    {
      std::lock_guard lock(heard_mutex);
      ASSERT_EQ(heard.size(), 1u);
      EXPECT_EQ(heard[0].id, "pin");
      EXPECT_EQ(heard[0].checked, std::optional<bool>(false));
    }
    EXPECT_OK(menus.popup(sample_menu(), "main", std::nullopt));

    // The tray: created at once, shown only with a host.
    if (setting == "present") {
      for (int i = 0; i < 100 && !tray.host_available(); ++i) std::this_thread::sleep_for(50ms);
    }
    TrayOptions options;
    options.id = "velmora-tray";
    options.menu = sample_menu();
    options.tooltip = "Pemblor";
    options.icon = std::make_shared<Image>(Image{4, 4, std::vector<std::uint8_t>(64, 90)});
    const auto started = std::chrono::steady_clock::now();
    auto created = tray.create(options);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);
    ASSERT_OK(created);
    EXPECT_EQ(*created, setting == "present");
    EXPECT_EQ(tray.host_available(), setting == "present");
    EXPECT_EQ(tray.create(options).error(), "托盘图标已存在：velmora-tray");

    // Each picture is a new file; the one before goes.
    const fs::path folder = runtime / "velmora-tray";
    const auto first = pictures_in(folder);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].extension(), ".png");
    EXPECT_OK(tray.set_icon("velmora-tray", std::make_shared<Image>(Image{1, 1, {1, 2, 3, 4}})));
    const auto second = pictures_in(folder);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_NE(second[0], first[0]);
    // A folder that cannot take the picture changes nothing.
    EXPECT_EQ(tray.set_icon_folder("velmora-tray", std::string("/proc/velmora")).error(),
              "无法创建托盘图标目录：/proc/velmora");
    EXPECT_EQ(pictures_in(folder), second);
    const fs::path chosen = runtime / "chosen-icons";
    EXPECT_OK(tray.set_icon_folder("velmora-tray", chosen.string()));
    EXPECT_TRUE(pictures_in(folder).empty());
    EXPECT_EQ(pictures_in(chosen).size(), 1u);

    // Without a picture of its own or a default window icon, a themed icon stands in: no file.
    EXPECT_OK(tray.set_icon("velmora-tray", nullptr));
    EXPECT_TRUE(pictures_in(chosen).empty());

    EXPECT_OK(tray.set_menu("velmora-tray", std::nullopt));
    EXPECT_OK(tray.set_title("velmora-tray", std::string("•")));
    EXPECT_OK(tray.set_tooltip("velmora-tray", std::nullopt));
    EXPECT_OK(tray.set_visible("velmora-tray", false));
    EXPECT_OK(tray.set_show_menu_on_left_click("velmora-tray", false));
    EXPECT_OK(tray.remove("velmora-tray"));
    EXPECT_FALSE(tray.exists("velmora-tray"));
    EXPECT_TRUE(pictures_in(chosen).empty());
    EXPECT_EQ(tray.set_title("velmora-tray", std::string("x")).error(), "托盘图标不存在：velmora-tray");
  };
  std::thread worker([&] {
    checks();
    (*shell)->exit(0);
  });
  EXPECT_EQ((*shell)->run(), 0);
  worker.join();
}

}  // namespace
}  // namespace velmora::platform::gtk
