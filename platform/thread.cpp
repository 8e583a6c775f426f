#include "platform/thread.h"

#include <cerrno>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include <sys/mman.h>
#include <unistd.h>

namespace platform {
namespace {

// What the thread library keeps in a thread's stack block besides the
// thread's frames: its descriptor and the static thread-local storage of
// the program and its libraries (a few kilobytes, the sanitizers' runtimes
// included), with room to spare.
constexpr std::size_t THREAD_LIBRARY_BYTES = std::size_t{64} << 10;

std::size_t PageBytes() {
  const long page = ::sysconf(_SC_PAGESIZE);
  return page > 0 ? static_cast<std::size_t>(page) : 4096;
}

std::size_t RoundUpToPages(std::size_t bytes) {
  const std::size_t page = PageBytes();
  return (bytes + page - 1) / page * page;
}

// The stack size asked of the thread library: the frames' room and its own.
std::size_t AttributeStackBytes(std::size_t stackBytes) {
  return RoundUpToPages(stackBytes + THREAD_LIBRARY_BYTES);
}

// The thread library reports any failure to map a stack, and a limit on
// the number of threads, as EAGAIN. Whether a block of that size can be
// mapped now tells the two apart.
bool StackCanBeMapped(std::size_t bytes) {
  void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (block == MAP_FAILED) return false;
  ::munmap(block, bytes);
  return true;
}

extern "C" void* RunProcedure(void* argument) {
  const std::unique_ptr<std::function<void()>> procedure(static_cast<std::function<void()>*>(argument));
  (*procedure)();
  return nullptr;
}

}  // namespace

void StartDetachedThread(std::function<void()> procedure) {
  std::thread(std::move(procedure)).detach();
}

CThread::CThread(CThread&& other) noexcept
    : handle_(other.handle_), joinable_(std::exchange(other.joinable_, false)) {}

CThread& CThread::operator=(CThread&& other) noexcept {
  if (this != &other) {
    if (joinable_) join();
    handle_ = other.handle_;
    joinable_ = std::exchange(other.joinable_, false);
  }
  return *this;
}

CThread::~CThread() {
  if (joinable_) join();
}

void CThread::join() {
  ::pthread_join(handle_, nullptr);
  joinable_ = false;
}

CThread StartThread(std::function<void()> procedure, std::size_t stackBytes) {
  const std::size_t attributeBytes = AttributeStackBytes(stackBytes);
  pthread_attr_t attributes;
  int error = ::pthread_attr_init(&attributes);
  if (error != 0) throw std::system_error(error, std::generic_category());
  error = ::pthread_attr_setstacksize(&attributes, attributeBytes);
  auto owned = std::make_unique<std::function<void()>>(std::move(procedure));
  CThread thread;
  if (error == 0) error = ::pthread_create(&thread.handle_, &attributes, RunProcedure, owned.get());
  ::pthread_attr_destroy(&attributes);
  if (error == EAGAIN && !StackCanBeMapped(ThreadStackBlockBytes(stackBytes))) error = ENOMEM;
  if (error == ENOMEM) throw std::bad_alloc();
  if (error != 0) throw std::system_error(error, std::generic_category());
  owned.release();  // the thread owns it now
  thread.joinable_ = true;
  return thread;
}

std::size_t ThreadStackBlockBytes(std::size_t stackBytes) {
  // The thread library adds one guard page below the stack.
  return AttributeStackBytes(stackBytes) + PageBytes();
}

}  // namespace platform
