// Allocation, construction and the path join of the model record.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "cplex_wrapper.h"
#include "fatal.h"

void* CplexWrapper::operator new(std::size_t size, const std::nothrow_t&) noexcept {
    // calloc takes a block of this size straight from the kernel, already
    // zero, and touches none of its pages.
    return std::calloc(1, size);
}

void CplexWrapper::operator delete(void* block) noexcept { std::free(block); }

void CplexWrapper::operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }

CplexWrapper::CplexWrapper(solver_env env) : m_env(env), m_lp(nullptr) {}

void CplexWrapper::set_work_dir(const char* work_dir) {
    if (std::strlen(work_dir) >= sizeof m_work_dir) {
        std::printf("Error: working directory is longer than %d characters\n", path_size - 1);
        fail_exit();
    }
    std::strcpy(m_work_dir, work_dir);
}

char* CplexWrapper::make_path(const char* file_name) {
    std::size_t dir_length = std::strlen(m_work_dir);
    std::size_t name_length = std::strlen(file_name);
    if (dir_length + name_length >= sizeof m_path) {
        std::printf("Error: path of %s in the working directory is longer than %d characters\n", file_name,
                    path_size - 1);
        fail_exit();
    }
    std::memcpy(m_path, m_work_dir, dir_length);
    std::memcpy(m_path + dir_length, file_name, name_length + 1);
    return m_path;
}
