#!/usr/bin/env node
// Lists the functions of the engine that can be on the stack when the game waits for the
// page, for ASYNCIFY_ONLY: only these get ASYNCIFY's instrumentation, which makes the
// engine a third smaller. It reads a build of the engine linked as the site's is but without
// ASYNCIFY and with its function names, through binaryen's wasm-dis.
//
// A function can wait when it calls a waiting import or a function that can wait:
// directly, through the exception wrappers invoke_* (the table entry they are given, or
// any entry of their signature when the entry is computed), or through the table (any
// entry of the called type). The C and C++ runtime's own calls through the table are
// left out (see callsBackTheGame).
// Usage: asyncify_list.mjs ENGINE.wasm OUTPUT IMPORT...   (an import may end in *)
// OUTPUT is one line of names separated by commas, as binaryen reads such a file. With
// SKARNFELD_ASYNCIFY_WHY=1 it also prints why each function can wait.
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';

const [wasmPath, outputPath, ...waitingImports] = process.argv.slice(2);
if (!wasmPath || !outputPath || !waitingImports.length) {
  console.error('usage: asyncify_list.mjs ENGINE.wasm OUTPUT IMPORT...');
  process.exit(2);
}
const text = execFileSync('wasm-dis', [wasmPath], { maxBuffer: 1 << 30, encoding: 'utf8' });

// Binaryen writes a name's odd characters as \XX.
const unescape = (name) => name.replace(/\\([0-9a-f]{2})/g, (_, hex) => String.fromCharCode(parseInt(hex, 16)));
const letters = { i32: 'i', i64: 'j', f32: 'f', f64: 'd' };
// A signature in emscripten's letters (result first), from "(param ...) (result ...)".
function signatureOf(header) {
  const params = [...header.matchAll(/\(param (?:\$\S+ )?([^)]*)\)/g)]
    .flatMap((m) => m[1].trim().split(/\s+/)).map((type) => letters[type] ?? '?').join('');
  const result = /\(result ([^)]*)\)/.exec(header);
  return (result ? letters[result[1].trim()] ?? '?' : 'v') + params;
}

const imports = new Map();  // name -> { signature }
const functions = new Map(); // name -> { signature, calls: Set, invokes: [signature, index|null], indirect: [signature, index|null] }
const types = new Map();
let table = [];             // index -> name
let current = null;
const lines = text.split('\n');
for (let i = 0; i < lines.length; ++i) {
  const line = lines[i];
  let m;
  if ((m = /^ \(type \$(\S+) \(func(.*)\)\)$/.exec(line))) types.set(m[1], signatureOf(m[2]));
  else if ((m = /^ \(import "[^"]*" "([^"]*)" \(func \$(\S+)(.*)\)\)$/.exec(line))) {
    imports.set(m[2], { signature: signatureOf(m[3]) });
  } else if ((m = /^ \(func \$(\S+)(.*)$/.exec(line))) {
    current = { signature: signatureOf(m[2]), calls: new Set(), invokes: [], indirect: [] };
    functions.set(m[1], current);
  } else if ((m = /^ \(elem (?:\$\S+ )?\(i32\.const (\d+)\) (?:func )?(.*)\)$/.exec(line))) {
    const names = m[2].split(' ').map((name) => name.slice(1));
    names.forEach((name, k) => { table[Number(m[1]) + k] = name; });
  } else if (current && (m = /^\s+\((?:return_)?call \$([^\s)]+)/.exec(line))) {
    const callee = m[1];
    const invoked = imports.get(callee);
    if (invoked && callee.startsWith('invoke_')) {
      const index = /^\s+\(i32\.const (\d+)\)$/.exec(lines[i + 1] ?? '');
      const sig = callee.slice('invoke_'.length);
      current.invokes.push([sig, index ? Number(index[1]) : null]);
    } else current.calls.add(callee);
  } else if (current && (m = /\(call_indirect (?:\$\S+ )?\(type \$(\S+)\)/.exec(line))) {
    current.indirect.push([types.get(m[1]), null]);
  }
}
if (!functions.size) throw new Error(`${wasmPath}: no functions read`);
const unnamed = [...functions.keys()].filter((name) => /^\d+$/.test(name)).length;
if (unnamed) throw new Error(`${wasmPath}: ${unnamed} functions have no name (link with --profiling-funcs)`);

const matches = (pattern, name) =>
  pattern.endsWith('*') ? name.startsWith(pattern.slice(0, -1)) : name === pattern;
// Imports go by their own names: the optimised build shortens the names it imports them by.
const waiting = new Set([...imports.keys()].filter((name) => waitingImports.some((p) => matches(p, name))));
if (!waiting.size) throw new Error(`${wasmPath}: none of the waiting imports ${waitingImports.join(' ')} is imported`);

// The qualified name of a function from its demangled name, without the return type that
// a template's name begins with; '' when the name does not read as one.
function qualifiedName(name) {
  name = name.replace(/^decltype\(auto\) /, '');
  let nesting = 0, space = -1;
  for (let i = 0; i < name.length; ++i) {
    const c = name[i];
    if (c === '<') ++nesting;
    else if (c === '>') --nesting;
    else if (c === ' ' && nesting === 0) space = i;
    else if (c === '(' && nesting === 0) {
      if (name.startsWith('(anonymous namespace)', i)) i += '(anonymous namespace)'.length - 1;
      else return name.slice(space + 1, i);
    }
    if (nesting < 0) return '';
  }
  return '';
}

// The C and C++ runtime calls through the table only to its own helpers (the FILE
// callbacks, the new handler, type_info and exception dispatch, a std::function's clone
// and destroy), which never wait; a std::function's call operator calls the game back.
function callsBackTheGame(rawName) {
  const name = unescape(rawName).replace(/^byn\$mgfn-shared\$/, '');
  if (/^std::__2::(function<.*>|__function::__value_func<.*>)::operator\(\)/.test(name)) return true;
  if (/^(std::|__cxxabiv1::|__cxa_|__dynamic_cast|operator (new|delete)\b)/.test(name)) return false;
  // The network war's messages (protocol/, on Boost) know nothing of the game: they call
  // through the table only to Boost's memory resources, error categories and their own steps.
  if (/^(boost|protocol)::/.test(qualifiedName(name))) return false;
  // A std::variant's own copies, moves and destruction dispatch through the table to its
  // alternatives' members, never to a visitor of the game.
  const special = '__(dtor|ctor|copy_constructor|move_constructor|assignment|copy_assignment|move_assignment)<';
  const variantMember = new RegExp(`^std::__2::__variant_detail::(__visitation::__base::__visit_alt<std::__2::__variant_detail::)?${special}`);
  if (variantMember.test(qualifiedName(name))) return false;
  if (!name.includes('(')) return ['main', '__original_main', 'web_screen_text'].includes(name) ||
    /^(legalstub\$)?dynCall_/.test(name);
  return true;
}

const signatureOfEntry = (name) => functions.get(name)?.signature ?? imports.get(name)?.signature;
// Grows the set of waiting functions until no more call one.
const why = new Map();
for (let grown = true; grown;) {
  grown = false;
  const waitingSignatures = new Set(table.filter((name) => name && waiting.has(name)).map(signatureOfEntry));
  const reaches = ([signature, index]) =>
    index !== null ? waiting.has(table[index]) : waitingSignatures.has(signature);
  for (const [name, fn] of functions) {
    if (waiting.has(name)) continue;
    const direct = [...fn.calls].find((callee) => waiting.has(callee));
    const callsBack = callsBackTheGame(name);
    const invoke = fn.invokes.find((call) => (callsBack || call[1] !== null) && reaches(call));
    const indirect = callsBack && fn.indirect.find(reaches);
    if (direct || invoke || indirect) {
      why.set(name, direct ? `calls ${direct}`
        : invoke ? `invokes ${invoke[1] !== null ? table[invoke[1]] : 'any ' + invoke[0]}`
        : `calls any ${indirect[0]} through the table`);
      waiting.add(name);
      grown = true;
    }
  }
}

const names = [...functions.keys()].filter((name) => waiting.has(name)).map(unescape).sort();
// Binaryen splits the list at the commas outside brackets, counting ( < [ { against
// ) > ] }: a name it would cut or join wrongly (operator< for one) must not slip through.
for (const name of names) {
  let nesting = 0;
  for (const c of name) {
    if ('(<[{'.includes(c)) ++nesting;
    else if (')>]}'.includes(c)) --nesting;
    else if (c === ',' && nesting <= 0) nesting = NaN;
  }
  if (nesting !== 0 || name.includes('\n')) throw new Error(`binaryen cannot read the name ${name} in a list`);
}
writeFileSync(outputPath, names.join(','));
console.log(`ASYNCIFY: ${names.length} of ${functions.size} functions can wait`);
if (process.env.SKARNFELD_ASYNCIFY_WHY) {
  for (const [name, reason] of why) console.log('why:', unescape(name), '<-', unescape(reason));
  for (const name of table) if (name && waiting.has(name)) console.log('table:', signatureOfEntry(name), unescape(name));
}
