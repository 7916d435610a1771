/*
 * Runs build on a helper thread and turns its outcome into a value or a ContextError. A Job on the
 * caller's stack carries the result across, so the caller joins the thread before it reads the Job
 * or returns.
 */
#include "main/app_context.hpp"

#include <cstring>
#include <exception>
#include <optional>

#include <pthread.h>

namespace velmora::app_main {

namespace {

struct Job {
  // Assigned as the last step of build, so an empty optional means that a step threw.
  std::optional<AppContext> context;
  std::string failure;
};

void* build(void* data) {
  auto* job = static_cast<Job*>(data);
  // An exception that left a thread's start function would end the whole process.
  try {
    AppContext context;
    context.main_window = manifest::main_window_options();
    context.assets = &manifest::embedded_assets();
    context.service_origin = std::string(manifest::service_origin());
    job->context = std::move(context);
  } catch (const std::exception& e) {
    job->failure = e.what();
  } catch (...) {
    job->failure = "unknown error";
  }
  return nullptr;
}

}  // namespace

std::expected<AppContext, ContextError> generate_app_context() {
  pthread_attr_t attributes;
  // The pthread calls return their error number instead of setting errno, hence strerror(rc).
  if (int rc = pthread_attr_init(&attributes); rc != 0) {
    return std::unexpected(ContextError{ContextFailure::no_thread, std::strerror(rc)});
  }
  pthread_attr_setstacksize(&attributes, kContextStackBytes);
  Job job;
  pthread_t thread;
  int rc = pthread_create(&thread, &attributes, build, &job);
  pthread_attr_destroy(&attributes);
  if (rc != 0) return std::unexpected(ContextError{ContextFailure::no_thread, std::strerror(rc)});
  pthread_join(thread, nullptr);
  if (!job.context) return std::unexpected(ContextError{ContextFailure::failed, job.failure});
  return std::move(*job.context);
}

}  // namespace velmora::app_main
