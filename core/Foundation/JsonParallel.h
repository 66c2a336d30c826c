#pragma once

#include "Foundation/Json.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <future>
#include <iterator>
#include <thread>
#include <type_traits>
#include <vector>

namespace vorlane {

// The elements of a long JSON array decoded on several threads, for the
// thousands of cues of a large project. The tree a reader walks is never
// written while it is read, so readers of one document may run at once;
// decode must touch nothing else that is shared. The answer and any error
// are those of decoding in order: the error thrown is that of the first
// element that fails. Arrays shorter than two slices are decoded here, in
// order.
template <class F>
auto decodeElementsInParallel(const JsonReader& array, F&& decode, qsizetype slice = 1024)
{
    using Element = std::decay_t<std::invoke_result_t<F, const JsonReader&>>;
    const qsizetype count = array.size();
    const qsizetype threads = std::min<qsizetype>(
        {qsizetype(std::max(1u, std::thread::hardware_concurrency())), qsizetype(4), count / std::max<qsizetype>(slice, 1)});
    if (threads < 2) {
        return array.elements(decode);
    }
    const auto decodeRange = [&array, &decode](qsizetype begin, qsizetype end) {
        std::vector<Element> part;
        part.reserve(size_t(end - begin));
        for (qsizetype i = begin; i < end; ++i) {
            part.push_back(std::invoke(decode, array.at(i)));
        }
        return part;
    };
    // The first range stays on this thread; a failure there is the first one
    // and ends the decoding once the others are done with the tree.
    std::vector<std::future<std::vector<Element>>> others;
    const qsizetype per = (count + threads - 1) / threads;
    for (qsizetype begin = per; begin < count; begin += per) {
        others.push_back(std::async(std::launch::async, decodeRange, begin, std::min(count, begin + per)));
    }
    std::vector<Element> result;
    std::exception_ptr failure;
    try {
        result = decodeRange(0, std::min(count, per));
    } catch (...) {
        failure = std::current_exception();
    }
    result.reserve(size_t(count));
    for (auto& other : others) {
        try {
            std::vector<Element> part = other.get();
            if (!failure) {
                std::move(part.begin(), part.end(), std::back_inserter(result));
            }
        } catch (...) {
            if (!failure) {
                failure = std::current_exception();
            }
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    return result;
}

} // namespace vorlane
