// The catalogue of the service's 134 operations: the one source of every message class, element
// name, type id, registry case, client stub and operation table of the protocol library.
// Each row: X(k, Op, called, request fields, result kind). Op is the C++ spelling of the operation
// name (an underscore of the element name is written _USCORE); fields are a sequence of
// (kind, name) pairs; kinds: Str wide string, Int 32-bit, Long 64-bit, Dec decimal text,
// AStr ns1:ArrayOfString, AInt ns1:ArrayOfInt, Bin xsd:base64Binary.
#pragma once

// clang-format off
#define KVR_OPERATION_CATALOGUE(X)                                                                      \
    X(0, ExchangeJifenPoint, 1, (Str, name)(Int, jifen)(Int, point), Int)                                \
    X(1, ExchangeJifenPointHistory, 1, (Str, username)(Str, startdate)(Str, enddate), Str)               \
    X(2, GetJfPaiHang, 0, (Int, num), Str)                                                               \
    X(3, GetMingCi, 0, (Str, username), Str)                                                             \
    X(4, GetYaoQingLink, 1, , Str)                                                                       \
    X(5, GetYaoQingRule, 1, , Str)                                                                       \
    X(6, QueryTgReward, 0, (Str, userName), AStr)                                                        \
    X(7, GetMyExtendHistory, 1, (Str, userName), Str)                                                    \
    X(8, GetTgPaiHang, 0, (Int, num), Str)                                                               \
    X(9, GetTgMingCi, 0, (Str, username), Str)                                                           \
    X(10, GetTgRenShu, 0, (Str, username)(Str, startdate)(Str, enddate), Str)                            \
    X(11, GetRewardContent, 1, , Str)                                                                    \
    X(12, GetMyRewardInfo, 1, (Str, userName), Str)                                                      \
    X(13, ExchangeMyReward, 1, (Str, userName)(Str, id), Int)                                            \
    X(14, GetOtherExchange, 1, (Str, name)(Str, startdate)(Str, enddate)(Str, type), Str)                \
    X(15, SaveLogInfo, 1, (Str, userName)(Str, type)(Str, content), Int)                                 \
    X(16, getPrintLogGroupById, 0, , Str)                                                                \
    X(17, getTotalPages, 0, , Str)                                                                       \
    X(18, getPrintLogGroupByType, 0, , Str)                                                              \
    X(19, getPrintLog, 0, (Str, id), Str)                                                                \
    X(20, writeCheckAnswerLog, 0, (Int, id)(Str, ip)(Str, hostname), Int)                                \
    X(21, writePrintLog, 1,                                                                              \
      (Str, id)(Int, ncopy)(Int, npage)(Str, ip)(Str, tag)(Str, printer)(Str, username), Int)            \
    X(22, GetTotalPages, 0, (Str, id)(Str, username)(Str, startTime)(Str, endTime), Str)                 \
    X(23, GetPrintLog, 0, (Str, id)(Str, username)(Str, startTime)(Str, endTime)(Str, type), Str)        \
    X(24, GetPrintLogGroupByType, 0, (Str, username)(Str, startTime)(Str, endTime), Str)                 \
    X(25, GetPrintPageNum, 0, (Str, type)(Str, startTime)(Str, endTime), Str)                            \
    X(26, getDebugInfo, 0, , Str)                                                                        \
    X(27, DeleteZDYResources, 1, (Str, userName)(Str, idStr), Int)                                       \
    X(28, GetZDYResources, 1, (Str, userName)(Str, type), Str)                                           \
    X(29, GetZDYContent, 1, (Str, userName)(Str, id), Str)                                               \
    X(30, RegisterZidingYi, 1, (Str, userName)(Str, title)(Str, content)(Str, type)(Str, tag), Str)      \
    X(31, GetDuYin, 0, (Str, hanziStr), Str)                                                             \
    X(32, GetInfoForDic, 0, (Str, appName)(Str, version), Str)                                           \
    X(33, GetChargecode, 0, (Str, flag), Str)                                                            \
    X(34, CreateShiTiKa, 0,                                                                              \
      (Str, prefix)(Int, len)(Int, no)(Dec, amount)(Int, jifen)(Int, point)(Dec, price)(Str, creator)    \
      (Int, validdate)(Int, ka_len)(Str, remark), AStr)                                                  \
    X(35, getCourseList, 0, (Str, name), Str)                                                            \
    X(36, getDanTuList, 0, , Str)                                                                        \
    X(37, getPicFile, 0, (Str, path), Str)                                                               \
    X(38, getImage, 0, (Str, fileName), Bin)                                                             \
    X(39, getString, 0, , AStr)                                                                          \
    X(40, GetAdInfo, 0, (Str, flag), AStr)                                                               \
    X(41, GetCommitResult, 0, (Str, username), AStr)                                                     \
    X(42, GetSetNames, 0, (Str, username), AStr)                                                         \
    X(43, GetTestBySetId, 0, (Str, username)(Str, sId), AStr)                                            \
    X(44, CommitRes, 0, (Str, username)(Str, sId)(Str, answer), Int)                                     \
    X(45, GetCommentBySetId, 0, (Str, username)(Str, sId), AStr)                                         \
    X(46, GetTestAns, 0, (Str, username), AStr)                                                          \
    X(47, CheckDistributorUser, 0, (Str, name), Int)                                                     \
    X(48, RegDistributor, 0,                                                                             \
      (Str, username)(Str, pw)(Str, shop)(Str, website)(Str, idcard)(Str, email)(Str, tel)(Str, ip), Int) \
    X(49, CheckDistributorLogin, 0, (Str, name)(Str, pw), Int)                                           \
    X(50, GetBalance, 0, (Str, username), Str)                                                           \
    X(51, ChargeForDistributor, 0, (Str, order_no)(Str, trade_no)(Str, buyer_email), Int)                \
    X(52, GetCardRecords, 0, (AStr, cardInfo)(Str, username), Str)                                       \
    X(53, GetDistributorOrders, 0, (Str, username)(Str, startdate)(Str, enddate), AStr)                  \
    X(54, GetDistributorCards, 0, (Str, username)(Str, status)(Str, startdate)(Str, enddate), AStr)      \
    X(55, GetDistributorInfo, 0, (Str, username), AStr)                                                  \
    X(56, UpdateDistributorInfo, 0,                                                                      \
      (Str, username)(Str, shop)(Str, website)(Str, email)(Str, telephone), Int)                         \
    X(57, UpdateDistributorPw, 0, (Str, username)(Str, oldPw)(Str, newPw), Int)                          \
    X(58, SaveDeliverAddress, 0,                                                                         \
      (Str, username)(Str, shipname)(Str, province)(Str, city)(Str, area)(Str, address)(Str, postcode)   \
      (Str, telephone)(Str, mobilephone)(Str, isdefault), Int)                                           \
    X(59, UpdateDeliverAddress, 0,                                                                       \
      (Str, username)(Str, shipname)(Str, province)(Str, city)(Str, area)(Str, address)(Str, postcode)   \
      (Str, telephone)(Str, mobilephone)(Str, isdefault)(Str, id), Int)                                  \
    X(60, GetDeliverAddress, 0, (Str, username)(Str, id), AStr)                                          \
    X(61, DeleteDeliverAddress, 0, (Str, username)(Str, id), Int)                                        \
    X(62, SaveDeliverOrder, 0,                                                                           \
      (Str, username)(Str, shipname)(Str, province)(Str, city)(Str, area)(Str, address)(Str, postcode)   \
      (Str, telephone)(Str, mobilephone)(Str, isdefault)(Str, addressId)(Str, receTime)(Str, cardInfo)   \
      (Str, total), Int)                                                                                 \
    X(63, GetDeliverOrder, 0, (Str, username), AStr)                                                     \
    X(64, SetDefault, 0, (Str, username)(Str, id), Int)                                                  \
    X(65, GetDeliverOrderInfo, 0, (Str, id), AStr)                                                       \
    X(66, GetDeliverOrderDetails, 0, (Str, id), AStr)                                                    \
    X(67, GetDeliverOrderStatus, 0, (Str, id), AStr)                                                     \
    X(68, GetChargeReward, 0, (Str, username), AStr)                                                     \
    X(69, TEST, 0, (Str, key), Str)                                                                      \
    X(70, HelloWorld, 0, , Str)                                                                          \
    X(71, Test3, 0, (Str, code), Str)                                                                    \
    X(72, Test4, 0, (Str, code), Str)                                                                    \
    X(73, Test2, 0, , Str)                                                                               \
    X(74, TransfersTest, 0, (Int, len), Bin)                                                             \
    X(75, processTiku, 0, , Str)                                                                         \
    X(76, getNextOptions, 1, (Str, k), Str)                                                              \
    X(77, getDpi, 1, (Str, id), Str)                                                                     \
    X(78, getBinContent, 0, (Str, id), Bin)                                                              \
    X(79, getContent, 1, (Str, id), Str)                                                                 \
    X(80, getTextContent, 0, (Str, id), Str)                                                             \
    X(81, getChengyuAnswer, 0, (Str, idcy), Str)                                                         \
    X(82, getResources, 1, (Str, rl), Str)                                                               \
    X(83, GetTitleType, 1, (Str, id), Str)                                                               \
    X(84, getPuzzle, 0, , Str)                                                                           \
    X(85, getJpg, 0, , Bin)                                                                              \
    X(86, getBinFile, 0, (Str, filename), Bin)                                                           \
    X(87, getWmfFile, 0, (Str, s), Bin)                                                                  \
    X(88, getSysBinFile, 1, (Str, filename), Bin)                                                        \
    X(89, getTikaAndAnswerFilenames, 0, (Str, tika), Str)                                                \
    X(90, getTikaAndAnswerFns, 1, (Str, tika), Str)                                                      \
    X(91, GetPageMargin, 1, (Str, id)(Str, type), AInt)                                                  \
    X(92, GetPartBinFile, 1, (Str, inputFilename)(Long, offset)(Long, len)(Long, bType), Bin)            \
    X(93, GetTip, 1, (Str, name)(Str, flag)(Str, version), AStr)                                         \
    X(94, CheckVersion, 0, (Str, oldVer), Str)                                                           \
    X(95, GetWebUrl, 1, (Str, key), Str)                                                                 \
    X(96, CheckPrintAD, 0, (Str, name), Int)                                                             \
    X(97, GetAD, 1, (Str, name), Str)                                                                    \
    X(98, GetAllZXCoordsDanzi, 0, , Str)                                                                 \
    X(99, GetZXCoordsByType, 1, (Str, str)(Str, type), Str)                                              \
    X(100, GetMHCoordsByType, 1, (Str, str)(Str, type), Str)                                             \
    X(101, GetDXCoordsByType, 0, (Str, str)(Str, type), Str)                                             \
    X(102, GetZXCoords, 0, (Str, str), Str)                                                              \
    X(103, GetMHCoords, 0, (Str, str), Str)                                                              \
    X(104, GetAllDanziBihua, 0, , Str)                                                                   \
    X(105, GetZiBihua, 0, (Str, ziStr), Str)                                                             \
    X(106, GetDanziBihua, 0, (Str, danzi), Str)                                                          \
    X(107, GetDanziPinyin, 0, (Str, danzi), Str)                                                         \
    X(108, CheckUser, 0, (Str, name), Int)                                                               \
    X(109, CheckReguid, 0, (Str, reguid), Int)                                                           \
    X(110, RegisterUser, 0,                                                                              \
      (Str, username)(Str, pw)(Str, realname)(Str, email)(Str, telephone)(Str, address)(Str, postcode)   \
      (Str, reguid), Str)                                                                                \
    X(111, Register_USCOREKVR, 0,                                                                        \
      (Str, username)(Str, pw)(Str, realname)(Str, email)(Str, telephone)(Str, address)(Str, postcode)   \
      (Str, reguid)(Str, ip), Str)                                                                       \
    X(112, CheckLogin, 1, (Str, name)(Str, pw), Str)                                                     \
    X(113, CheckConnection, 0, (Str, name)(Str, id), Int)                                                \
    X(114, GetUserInfo, 1, (Str, userName), Str)                                                         \
    X(115, UpdateUserInfo, 1,                                                                            \
      (Str, userName)(Str, realName)(Str, email)(Str, address)(Str, postcode)(Str, telephone), Int)      \
    X(116, UpdatePw, 1, (Str, userName)(Str, oldPw)(Str, newPw), Int)                                    \
    X(117, SetSafeSetting, 0, (Str, userName)(Str, question)(Str, answer), Int)                          \
    X(118, GetSafeSetting, 0, (Str, userName), Str)                                                      \
    X(119, getUsers, 0, (Str, reguid)(Str, startTime)(Str, endTime), Str)                                \
    X(120, GetRules, 1, , Str)                                                                           \
    X(121, GetRegCount, 0, , Str)                                                                        \
    X(122, GetInitPoint, 0, (Str, name), Str)                                                            \
    X(123, GetPoint, 1, (Str, name), Int)                                                                \
    X(124, ChargePoint, 1, (Str, name)(Str, code), Int)                                                  \
    X(125, ChargeForOrder, 0, (Str, order_no)(Str, trade_no)(Str, buyer_email)(Str, ip), Int)            \
    X(126, SaveCardOrder, 0,                                                                             \
      (Str, subject)(Str, body)(Str, price)(Str, discount)(Str, quantity)(Str, total_fee)(Str, jifen)    \
      (Str, point)(Str, rewardJifen)(Str, rewardPoint)(Str, account), Str)                               \
    X(127, GetCardNum, 0, (Str, username), Int)                                                          \
    X(128, GetRewordCardInfo, 0, (Str, username), Str)                                                   \
    X(129, GetRewardCard, 0, (Str, username)(Str, jifen)(Str, point)(Str, order_no), Str)                \
    X(130, ChargePointHistory, 1, (Str, name)(Str, startdate)(Str, enddate), Str)                        \
    X(131, CheckCard, 0, (Str, code), Str)                                                               \
    X(132, GetJifen, 1, (Str, name), Int)                                                                \
    X(133, GetJifenPointScale, 1, , Str)
// clang-format on
