#include "orv_launcher/draw/item_log.hpp"

#include <imgui.h>
#include <imgui_internal.h>

namespace orv_launcher::item_log {
namespace {

Log* g_log = nullptr;
std::vector<std::string> g_scopes;

}  // namespace

void install(Log* log) {
    g_log = log;
    g_scopes.clear();
}

bool active() { return g_log != nullptr; }

namespace {

void record(std::string_view name, const draw::Rect& rect, bool text) {
    std::string full;
    for (const std::string& scope : g_scopes) full += scope + "/";
    full += name;
    const ImRect clip = ImGui::GetCurrentWindowRead()->InnerClipRect;
    g_log->push_back({std::move(full), rect, text, {clip.Min, clip.Max}});
}

}  // namespace

void note(std::string_view name) {
    if (g_log != nullptr) record(name, {ImGui::GetItemRectMin(), ImGui::GetItemRectMax()}, false);
}

void note_text(std::string_view text, const draw::Rect& rect) {
    if (g_log != nullptr) record(text, rect, true);
}

Scope::Scope(std::string_view name) {
    if (g_log == nullptr) return;
    g_scopes.emplace_back(name);
    pushed_ = true;
}

Scope::~Scope() {
    if (pushed_ && !g_scopes.empty()) g_scopes.pop_back();
}

}  // namespace orv_launcher::item_log
