// Long-poll answers: the input byte 0 picks the status and the content type,
// the rest is the body. Only a 200 with a JSON object is an answer at all,
// and only a "new" that is exactly true says that newer mail exists.
#include "serviceclient.h"
#include "syncpaging.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    static const int statuses[] = {200, 200, 200, 401, 500, 502, 503, 504};
    static const char *const types[] = {"application/json", "application/json; charset=utf-8", "text/html",
                                        "application/json; charset=us-ascii"};
    HttpAnswer answer;
    answer.status = statuses[data[0] & 7];
    answer.contentType = types[(data[0] >> 3) & 3];
    answer.body = QByteArray(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const std::optional<bool> said = SyncPaging::waitAnswer(answer);
    if (said && answer.status != 200)
        __builtin_trap();
    if (said && *said && !answer.body.contains("true"))
        __builtin_trap();
    return 0;
}
