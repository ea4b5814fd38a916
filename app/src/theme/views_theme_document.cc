/*
 * Turns one palette into the views' colour set and its JSON configuration. views_theme_colors maps
 * palette fields, plus a few derived colours, onto a fixed ordered list of dotted keys. hex_rgba
 * writes each colour as upper-case eight-digit hex. views_theme_config wraps those strings, in
 * list order, with the name, the mode and fixed sizes. The QML property slots depend on the list's
 * order, so it must not change on its own.
 */
#include "theme/views_theme_document.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace lumivore::theme {

ViewsColors views_theme_colors(const Palette& p) {
  // Pressed primary is accent_hover under a black layer of alpha 0.08; the accent-override test
  // checks the same expression.
  const Rgba pressed_primary = blend(p.accent_hover, Rgba{0, 0, 0, 0.08f});
  // Keeps the canvas channels with zero alpha, giving "#FFFFFF00" in light mode, where the canvas
  // is white.
  const Rgba transparent_canvas = Rgba{p.bg_canvas.r, p.bg_canvas.g, p.bg_canvas.b, 0};
  // Dark mode darkens more: alpha 0.5 is written as 80 and 0.28 as 47.
  const Rgba overlay = Rgba{0, 0, 0, p.dark ? 0.5f : 0.28f};
  // This order is both the document order and the QML slot index. An 88th entry fails to compile,
  // while fewer than 87 leaves default entries at the end, so keep the count exact.
  return {{
      {"background", p.bg_canvas},
      {"foreground", p.text},
      {"border", p.border},
      {"window.border", p.border},
      {"title_bar.background", p.bg_canvas},
      {"title_bar.border", p.border},
      {"input.border", p.border},
      {"ring", p.focus_ring},
      {"caret", p.accent},
      {"muted.background", p.bg_subtle},
      {"muted.foreground", p.text_muted},
      {"accent.background", p.bg_hover},
      {"accent.foreground", p.text},
      {"primary.background", p.accent},
      {"primary.hover.background", p.accent_hover},
      {"primary.active.background", pressed_primary},
      {"primary.foreground", kWhite},
      {"secondary.background", p.bg_raised},
      {"secondary.hover.background", p.bg_hover},
      {"secondary.active.background", p.bg_pressed},
      {"secondary.foreground", p.text},
      {"button.background", p.bg_raised},
      {"button.hover.background", p.bg_hover},
      {"button.active.background", p.bg_pressed},
      {"button.foreground", p.text},
      {"list.background", p.bg_pane},
      {"list.hover.background", p.bg_hover},
      {"list.active.background", p.bg_selected},
      {"list.active.border", p.bg_selected},
      {"list.even.background", p.bg_pane},
      {"list.head.background", p.bg_pane},
      {"table.background", p.bg_raised},
      {"table.hover.background", p.bg_hover},
      {"table.active.background", p.bg_selected},
      {"table.active.border", p.bg_selected},
      {"table.even.background", p.bg_raised},
      {"table.head.background", p.bg_raised},
      {"table.head.foreground", p.text_muted},
      {"table.row.border", p.divider},
      {"sidebar.background", p.bg_sidebar},
      {"sidebar.foreground", p.text_secondary},
      {"sidebar.border", p.border},
      {"sidebar.accent.background", p.bg_selected},
      {"sidebar.accent.foreground", p.text},
      {"sidebar.primary.background", p.accent},
      {"sidebar.primary.foreground", kWhite},
      {"popover.background", p.bg_raised},
      {"popover.foreground", p.text},
      {"link", p.link},
      {"link.hover", p.link},
      {"link.active", p.link},
      {"danger.background", p.danger},
      {"danger.foreground", kWhite},
      {"warning.background", p.warning},
      {"warning.foreground", kWhite},
      {"success.background", p.success},
      {"success.foreground", kWhite},
      {"info.background", p.info},
      {"info.foreground", kWhite},
      {"tab_bar.background", p.bg_canvas},
      {"tab_bar.segmented.background", p.bg_subtle},
      {"tab.background", p.bg_subtle},
      {"tab.active.background", p.bg_seg_on},
      {"tab.active.foreground", p.text},
      {"tab.foreground", p.text_muted},
      {"switch.background", p.border_strong},
      {"switch.thumb.background", kWhite},
      {"selection.background", with_alpha_factor(p.accent, 0.3)},
      {"scrollbar.background", transparent_canvas},
      {"scrollbar.thumb.background", with_alpha_factor(p.text_faint, 0.6)},
      {"scrollbar.thumb.hover.background", p.text_faint},
      {"progress.bar.background", p.accent},
      {"skeleton.background", p.bg_subtle},
      {"drag.border", with_alpha_factor(p.accent, 0.65)},
      {"drop_target.background", with_alpha_factor(p.accent, 0.2)},
      {"chart.1", p.data_primary},
      {"chart.2", p.data_primary},
      {"chart.3", p.data_primary},
      {"chart.4", p.data_primary},
      {"chart.5", p.data_primary},
      {"chart.bullish", p.down},
      {"chart.bearish", p.up},
      {"base.red", p.up},
      {"base.green", p.down},
      {"base.yellow", p.warning},
      {"base.blue", p.accent},
      {"overlay", overlay},
  }};
}

std::string hex_rgba(Rgba color) {
  // Maps one channel to 0..255 by clamping to 0..1 and then rounding, so 0.5 gives 127.5 and then
  // 128.
  auto byte = [](float channel) {
    // NaN counts as 0.
    const double clamped = channel > 0 ? std::min(static_cast<double>(channel), 1.0) : 0.0;
    return static_cast<unsigned>(std::round(clamped * 255.0));
  };
  // Nine characters plus the terminator; after clamping each channel is at most 255, so two hex
  // digits always suffice.
  char buf[10];
  std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", byte(color.r), byte(color.g), byte(color.b), byte(color.a));
  return buf;
}

// Uses ordered_json so members keep insertion order instead of being sorted, which the tests check
// at the top level and inside colors.
nlohmann::ordered_json views_theme_config(const Palette& palette) {
  nlohmann::ordered_json colors = nlohmann::ordered_json::object();
  // Keys become JSON member names. A duplicate key would overwrite the earlier one, and the tests
  // require 87 distinct keys.
  for (const ViewsColor& c : views_theme_colors(palette)) colors[std::string(c.key)] = hex_rgba(c.color);
  nlohmann::ordered_json doc = nlohmann::ordered_json::object();
  // Same choice of strings as ViewsTheme::name and mode, so the two must change together.
  doc["name"] = palette.dark ? "Lumivore Dark" : "Lumivore Light";
  doc["mode"] = palette.dark ? "dark" : "light";
  // Fixed sizes that do not depend on the palette and are the same in both modes.
  doc["font.size"] = 16;
  doc["radius"] = 6;
  doc["radius.lg"] = 8;
  doc["shadow"] = false;
  doc["colors"] = std::move(colors);
  return doc;
}

}  // namespace lumivore::theme
