// Directory walks of the adapters' discoveries.
#pragma once

#include <cstddef>
#include <filesystem>
#include <limits>
#include <vector>

#include <memory>
#include <type_traits>

namespace lumivore_core::adapters {

// A borrowed callback taking a regular file's path and its level below the
// root (the root's own entries are level 1).
class FileCallback {
 public:
  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, FileCallback> &&
             std::is_invocable_v<F&, const std::filesystem::path&, std::size_t>)
  FileCallback(F&& f)  // NOLINT(google-explicit-constructor)
      : obj_(const_cast<void*>(static_cast<const void*>(std::addressof(f)))),
        call_([](void* obj, const std::filesystem::path& path, std::size_t level) {
          (*static_cast<std::remove_reference_t<F>*>(obj))(path, level);
        }) {}

  void operator()(const std::filesystem::path& path, std::size_t level) const { call_(obj_, path, level); }

 private:
  void* obj_;
  void (*call_)(void*, const std::filesystem::path&, std::size_t);
};

// Calls `callback` for every regular file at most `max_level` levels below
// `root`, in listing order. Links below the root are not followed;
// unreadable entries and a missing root give nothing.
void walk_files(const std::filesystem::path& root, FileCallback callback,
                std::size_t max_level = std::numeric_limits<std::size_t>::max());

// The regular files exactly `level` levels below `root`.
std::vector<std::filesystem::path> files_at_level(const std::filesystem::path& root, std::size_t level);

}  // namespace lumivore_core::adapters
