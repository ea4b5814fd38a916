// Writes a session log in the pi coding agent's current format with the
// agent's own SessionManager, offline. Usage:
//   PI_PKG=/tmp/x/node_modules/@mariozechner/pi-coding-agent node make_fixture.mjs <out dir>
// The package is installed outside the project; only its output is kept.
// The kept output's times were then moved back by whole days, to
// 2026-05-10, so the session lies before the clock the desktop tests pin.
import { join } from "node:path";
import { readdirSync, renameSync } from "node:fs";

const pkg = process.env.PI_PKG;
const out = process.argv[2];
if (!pkg || !out) throw new Error("PI_PKG and an output directory are needed");
const { SessionManager } = await import(join(pkg, "dist/index.js"));

const sm = SessionManager.create("/work/demo", out);
sm.appendModelChange("anthropic", "claude-sonnet-4-5");
sm.appendThinkingLevelChange("high");
sm.appendMessage({ role: "user", content: [{ type: "text", text: "List the files\nin the repo" }], timestamp: Date.now() });
sm.appendMessage({
  role: "assistant",
  content: [
    { type: "thinking", thinking: "Use ls." },
    { type: "text", text: "Listing them." },
    { type: "toolCall", id: "call_1", name: "bash", arguments: { command: "ls -a" } },
  ],
  api: "anthropic-messages",
  provider: "anthropic",
  model: "claude-sonnet-4-5",
  usage: { input: 1234, output: 56, cacheRead: 789, cacheWrite: 22, totalTokens: 2101,
           cost: { input: 0, output: 0, cacheRead: 0, cacheWrite: 0, total: 0 } },
  stopReason: "toolUse",
  timestamp: Date.now(),
});
sm.appendMessage({ role: "toolResult", toolCallId: "call_1", toolName: "bash",
                   content: [{ type: "text", text: "README.md" }], isError: false, timestamp: Date.now() });
sm.appendSessionInfo("Listing files");
const file = sm.getSessionFile();
// A stable name for the tests; the stem still carries the agent's "<time>_<id>" form.
const id = sm.getSessionId();
renameSync(file, join(out, `2026-01-01T00-00-00-000Z_${id}.jsonl`));
console.log(readdirSync(out).join("\n"));
