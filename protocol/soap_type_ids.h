// Type ids of the protocol library: they key the context's allocation list, pointer table and
// id tables and the registry's dispatch. Ids of operation k follow from k.
#pragma once

namespace kvr::soapt {

inline constexpr int kInt = 1;
inline constexpr int kByte = 3;
inline constexpr int kString = 4;
inline constexpr int kQName = 5;
inline constexpr int kBase64Binary = 7;
inline constexpr int kUnsignedInt = 8;
inline constexpr int kUnsignedByte = 9;
inline constexpr int kPointerToUnsignedByte = 10;
inline constexpr int kStdWString = 12;
inline constexpr int kDecimal = 13;
inline constexpr int kArrayOfString = 14;
inline constexpr int kArrayOfInt = 15;
inline constexpr int kFirstMessage = 16;
inline constexpr int kLastMessage = 283;
inline constexpr int kStringArray = 284;
inline constexpr int kPointerToStdWString = 285;
inline constexpr int kPointerToInt = 286;
inline constexpr int kWString = 288;
inline constexpr int kPointerToArrayOfString = 289;
inline constexpr int kPointerToBase64Binary = 290;
inline constexpr int kPointerToArrayOfInt = 291;
inline constexpr int kLong64 = 292;
inline constexpr int kHeader = 1097;
inline constexpr int kCode = 1098;
inline constexpr int kDetail = 1100;
inline constexpr int kReason = 1103;
inline constexpr int kFault = 1104;

inline constexpr int kOperationCount = 134;

constexpr int RequestType(int k) {
    return 16 + 2 * k;
}
constexpr int ResponseType(int k) {
    return 17 + 2 * k;
}
constexpr int PointerToRequestType(int k) {
    return 293 + 4 * k;
}
constexpr int PointerToResponseType(int k) {
    return 294 + 4 * k;
}
constexpr int Soap11WrapperType(int k) {
    return 296 + 4 * k;
}
constexpr int Soap12WrapperType(int k) {
    return 830 + 2 * k;
}

}  // namespace kvr::soapt
