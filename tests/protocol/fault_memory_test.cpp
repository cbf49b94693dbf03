// The fault accessors when the fault record cannot be allocated. This program replaces malloc so
// that a test can make the allocations of its thread fail; sanitizer builds keep their own.
#include <gtest/gtest.h>

#include <cstddef>

#include "protocol/soap_envelope.h"
#include "xml_io.h"

// GCC names a sanitizer build by macro, clang by feature.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KVR_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KVR_SANITIZED 1
#endif
#endif

#ifdef KVR_SANITIZED
#define KVR_OWN_MALLOC 0
#else
#define KVR_OWN_MALLOC 1
namespace {
thread_local bool t_failAllocations = false;
}
extern "C" void* __libc_malloc(size_t size);
extern "C" void* malloc(size_t size) {
    return t_failAllocations ? nullptr : __libc_malloc(size);
}
#endif

namespace kvr::test {
namespace {

#if KVR_OWN_MALLOC
class NoMemory {
  public:
    NoMemory() { t_failAllocations = true; }
    ~NoMemory() { t_failAllocations = false; }
};

using Accessor = const char** (*)(struct soap*);
constexpr Accessor kAccessors[] = {soap_faultcode, soap_faultsubcode, soap_faultstring, soap_faultdetail};

TEST(FaultMemory, AccessorsGiveACellAndTheCallEndsOutOfMemory) {
    for (int version : {1, 2}) {
        Context ctx;
        soap_set_version(ctx, version);
        {
            const NoMemory none;
            for (Accessor accessor : kAccessors) {
                const char** cell = accessor(ctx);
                ASSERT_NE(cell, nullptr) << "version " << version;
                *cell = "written";
                EXPECT_EQ(ctx.get()->error, SOAP_EOM);
            }
            // What the runtime does on every transport error.
            soap_set_sender_error(ctx, "connection refused", "detail", SOAP_TCP_ERROR);
        }
        EXPECT_EQ(ctx.get()->fault, nullptr);
    }
}

TEST(FaultMemory, ARecordMadeEarlierStillGivesItsFieldsOrTheCell) {
    Context ctx;
    soap_set_version(ctx, 2);
    const char** code = soap_faultcode(ctx);
    ASSERT_NE(ctx.get()->fault, nullptr);
    const NoMemory none;
    EXPECT_EQ(soap_faultcode(ctx), code) << "the record exists: no fallback";
    const char** subcode = soap_faultsubcode(ctx);
    const char** detail = soap_faultdetail(ctx);
    ASSERT_NE(subcode, nullptr);
    ASSERT_NE(detail, nullptr);
    *subcode = "x";
    *detail = "y";
    EXPECT_EQ(ctx.get()->fault->SOAP_ENV__Code->SOAP_ENV__Subcode, nullptr);
    EXPECT_EQ(ctx.get()->error, SOAP_EOM);
}
#endif

}  // namespace
}  // namespace kvr::test
