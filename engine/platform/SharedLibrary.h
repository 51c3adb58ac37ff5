#pragma once

#include <initializer_list>
#include <string>

namespace engine {

/// A shared library opened at run time instead of at program load, for one needed only after
/// start-up: it stays out of the loader's work (and out of every later symbol lookup) until then.
/// Opened with its own symbols kept local; never closed (it lives as long as the process).
class SharedLibrary {
 public:
  /// The first of `names` (sonames, or paths) that opens; an empty library with error() saying
  /// why the last one failed when none does.
  static SharedLibrary open(std::initializer_list<const char*> names);

  bool loaded() const { return handle_ != nullptr; }
  /// The name that opened, or the names tried.
  const std::string& name() const { return name_; }
  const std::string& error() const { return error_; }
  /// The address of `symbol`, or null (also when nothing is loaded).
  void* symbol(const char* symbol) const;
  /// Points `fn` at `symbol`'s address; false (and `fn` null) when the library has none.
  template <class Fn>
  bool bind(Fn*& fn, const char* symbol) const {
    fn = reinterpret_cast<Fn*>(this->symbol(symbol));
    return fn != nullptr;
  }

 private:
  void* handle_ = nullptr;
  std::string name_;
  std::string error_;
};

}  // namespace engine
