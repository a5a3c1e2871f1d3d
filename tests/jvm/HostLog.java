package com.brivano.wardlark.test;

import java.util.ArrayList;
import java.util.List;

/** Every call the game made into the Java host, in order, with the thread it came on. */
public final class HostLog {
    public record Call(String text, String thread) {}

    private static final List<Call> calls = new ArrayList<>();

    private HostLog() {}

    /** Called by each host method: "wardlark.showMore", "wardlark.call_multilang 13". */
    public static synchronized void record(String text) {
        calls.add(new Call(text, Thread.currentThread().getName()));
    }

    public static synchronized List<Call> calls() {
        return new ArrayList<>(calls);
    }

    public static synchronized List<String> textsSince(int first) {
        List<String> texts = new ArrayList<>();
        for (Call call : calls.subList(first, calls.size())) texts.add(call.text());
        return texts;
    }

    public static synchronized int size() {
        return calls.size();
    }

    /** A host method that fails: the bridge must clear what it throws. */
    public static void throwing(String arg) {
        record("HostLog.throwing " + arg);
        throw new IllegalStateException("thrown on purpose");
    }
}
