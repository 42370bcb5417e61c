// One owner per Windows handle kind. Each closes what it holds on every
// path; none can be copied, so nothing is closed twice.
#pragma once

#include <windows.h>

template <typename T, typename Traits>
class CHandleOwner {
public:
    CHandleOwner() = default;
    explicit CHandleOwner(T h) : m_h(h) {}
    ~CHandleOwner() { Close(); }
    CHandleOwner(const CHandleOwner&) = delete;
    CHandleOwner& operator=(const CHandleOwner&) = delete;

    T Get() const { return m_h; }
    bool IsValid() const { return Traits::IsValid(m_h); }
    void Attach(T h)
    {
        Close();
        m_h = h;
    }
    T Detach()
    {
        T h = m_h;
        m_h = Traits::Invalid();
        return h;
    }
    void Close()
    {
        if (Traits::IsValid(m_h))
            Traits::Release(m_h);
        m_h = Traits::Invalid();
    }

private:
    T m_h = Traits::Invalid();
};

struct KernelHandleTraits {
    static HANDLE Invalid() { return nullptr; }
    static bool IsValid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Release(HANDLE h) { CloseHandle(h); }
};

struct FindHandleTraits {
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(HANDLE h) { return h != INVALID_HANDLE_VALUE && h != nullptr; }
    static void Release(HANDLE h) { FindClose(h); }
};

struct ModuleTraits {
    static HMODULE Invalid() { return nullptr; }
    static bool IsValid(HMODULE h) { return h != nullptr; }
    static void Release(HMODULE h) { FreeLibrary(h); }
};

struct GdiObjectTraits {
    static HGDIOBJ Invalid() { return nullptr; }
    static bool IsValid(HGDIOBJ h) { return h != nullptr; }
    static void Release(HGDIOBJ h) { DeleteObject(h); }
};

struct IconTraits {
    static HICON Invalid() { return nullptr; }
    static bool IsValid(HICON h) { return h != nullptr; }
    static void Release(HICON h) { DestroyIcon(h); }
};

// Process, thread, event, file handles.
using CHandle = CHandleOwner<HANDLE, KernelHandleTraits>;
// FindFirstFile handles.
using CFindHandle = CHandleOwner<HANDLE, FindHandleTraits>;
// Libraries loaded at run time.
using CModule = CHandleOwner<HMODULE, ModuleTraits>;
// Fonts, brushes, pens.
using CGdiObject = CHandleOwner<HGDIOBJ, GdiObjectTraits>;
// Icons loaded without LR_SHARED.
using CIcon = CHandleOwner<HICON, IconTraits>;
