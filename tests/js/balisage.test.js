// The markup tag html`…` (pages/balisage.js) and the reading of every page script as shipped: no
// innerHTML, outerHTML, insertAdjacentHTML or document.write fed a value outside the tag.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('path');
const vm = require('vm');
const { charger, RACINE } = require('./charger');
const { joindre, SCRIPTS } = require('../../tools/gen-diligences.js');
const { verifierScript, verifierFichier, fichiersDesPages, scriptsEnLigne } = require('./verif-balisage');

const ctx = charger([]);
const html = (...a) => vm.runInContext('html', ctx)(...a);
const gabarit = (source, valeurs = {}) => {
  const f = vm.runInContext(`(function (v) { return ${source}; })`, ctx);
  return f(valeurs);
};

test('html`…` échappe chaque valeur, garde ses propres fragments', () => {
  const cas = [ // gabarit, valeurs, attendu
    ['html`<b>${v.a}</b>`', { a: '<img src=x onerror=alert(1)>' }, '<b>&lt;img src=x onerror=alert(1)&gt;</b>'],
    ['html`<a title="${v.a}">`', { a: '"><svg onload=alert(1)>' }, '<a title="&quot;&gt;&lt;svg onload=alert(1)&gt;">'],
    ['html`<i>${v.a}</i>`', { a: "l'&amp;" }, '<i>l&#39;&amp;amp;</i>'],
    ['html`<ul>${v.l.map((x) => html`<li>${x}</li>`)}</ul>`', { l: ['a<', 'b'] }, '<ul><li>a&lt;</li><li>b</li></ul>'],
    ['html`${v.a}${v.b}${v.c}${v.d}|${v.e}`', { a: undefined, b: null, c: false, d: 0, e: true }, 'false0|true'],
    ['html`<p>${html`<b>${v.a}</b>`}</p>`', { a: '&' }, '<p><b>&amp;</b></p>'],
    ['html`${v.l}`', { l: ['<', ['>', null]] }, '&lt;&gt;'],
  ];
  for (const [source, valeurs, attendu] of cas) assert.equal(String(gabarit(source, valeurs)), attendu, source);
});

test('rien d’autre qu’un fragment de l’étiquette ne passe tel quel', () => {
  // Un objet lu d'un fichier, même imitant un fragment, reste du texte ; une concaténation aussi.
  const faux = { texte: '<img src=x onerror=alert(1)>', toString() { return this.texte; } };
  assert.equal(String(gabarit('html`${v.f}`', { f: faux })), '&lt;img src=x onerror=alert(1)&gt;');
  assert.equal(String(gabarit('html`${html`<b>` + "x"}`')), '&lt;b&gt;x');
  assert.equal(String(gabarit('html`${JSON.parse(v.j)}`', { j: '{"texte":"<b>"}' })), '[object Object]');
  // Appelée comme une fonction, elle refuse.
  const refus = { name: 'TypeError', message: 'html s’emploie seulement en gabarit étiqueté : html`…`' };
  assert.throws(() => html(['<b>']), refus);
  assert.throws(() => html(Object.assign(['<b>'], { raw: ['<b>'] })), refus);
  assert.throws(() => html('<b>'), refus);
});

// Checker: a table of small scripts and the reasons it must give (empty: no fault).
test('le vérificateur du balisage : fautes trouvées, constructions sûres admises', () => {
  const cas = [
    ['el.innerHTML = "";', []],
    ['el.innerHTML = `<b>x</b>`;', []],
    ['el.innerHTML = html`<b>${x}</b>`;', []],
    ['el.innerHTML = ok ? html`<b>${x}</b>` : "<i>vide</i>";', []],
    ['el.innerHTML = liste.length && html`${liste}`;', []],
    ['el.innerHTML = liste.length ? html`${liste}` : "";', []],
    ['let h = ""; h += html`<li>${x}</li>`; el.innerHTML = h;', []],
    ['const ICONE = "<svg></svg>"; el.innerHTML = ICONE + html` ${t}`;', []],
    ['el.insertAdjacentHTML("beforeend", html`<p>${t}</p>`);', []],
    ['document.write("<p>fixe</p>");', []],
    ['let h; h = html`<b>${x}</b>`; el.innerHTML = h;', []],
    ['el.innerHTML = `<b>${x}</b>`;', ['innerHTML']],
    ['el.innerHTML = "<b>" + x + "</b>";', ['innerHTML']],
    ['el.innerHTML = "<b>" + esc(x) + "</b>";', ['innerHTML']],
    ['el.innerHTML = x;', ['innerHTML']],
    ['el.innerHTML = f(x);', ['innerHTML']],
    ['el.innerHTML = liste.map(f).join("");', ['innerHTML']],
    ['el.innerHTML = obj.texte;', ['innerHTML']],
    ['el.innerHTML += "<li>" + x;', ['innerHTML']],
    ['el.outerHTML = `<p>${x}</p>`;', ['outerHTML']],
    ['el["innerHTML"] = x;', ['innerHTML']],
    ['Object.assign(el, { innerHTML: x });', ['innerHTML']],
    ['el.insertAdjacentHTML("beforeend", "<p>" + t);', ['insertAdjacentHTML']],
    ['document.write(`<p>${t}</p>`);', ['document.write']],
    ['w.document.writeln("<p>", t);', ['document.writeln']],
    ['el.innerHTML = x || html`<b></b>`;', ['innerHTML']],
    ['el.innerHTML = autre`<b>${x}</b>`;', ['innerHTML']],
    ['function f(h) { el.innerHTML = h; }', ['innerHTML']],
    ['for (const h of l) el.innerHTML = h;', ['innerHTML']],
    ['let h = html`<b></b>`; h = "<i>" + x; el.innerHTML = h;', ['innerHTML']],
    ['let h = ""; h += "<li>" + x; el.innerHTML = h;', ['innerHTML']],
    ['const { h } = o; el.innerHTML = h;', ['innerHTML']],
    ['try { } catch (h) { el.innerHTML = h; }', ['innerHTML']],
    ['el.innerHTML = (x, `<b>${y}</b>`);', ['innerHTML']],
    ['let html = ""; html += "<b>";', ['déclaration du nom réservé html', 'affectation du nom réservé html']],
    ['function f(html) { return html; }', ['paramètre nommé html']],
    ['html = (m) => m;', ['affectation du nom réservé html']],
    ['const t = html(["<b>"]);', ['html appelée hors gabarit étiqueté']],
  ];
  for (const [source, attendues] of cas) {
    const fautes = verifierScript(source).map((f) => f.raison);
    assert.equal(fautes.length, attendues.length, `${source} → ${JSON.stringify(fautes)}`);
    attendues.forEach((a, i) => assert.ok(fautes[i].startsWith(a), `${source} → ${fautes[i]}`));
  }
  const [faute] = verifierScript('a();\n\n  el.innerHTML = "<b>" + x;', 'f.js', 10);
  assert.deepEqual([faute.ligne, faute.colonne], [13, 18]);
});

test('les scripts en ligne d’une page sont lus, sauf ceux à source ou de données', () => {
  const page = '<head>\n<script src="a.js"></script>\n<script>\nel.innerHTML = x;\n</script>\n' +
    '<script type="application/json">{"innerHTML": 1}</script>\n<script type="module">\nlet y = 1;\n</script>';
  const scripts = scriptsEnLigne(page);
  assert.deepEqual(scripts.map((s) => s.decalage), [2, 6]);
  const fautes = verifierScript(scripts[0].texte, 'p.html', scripts[0].decalage);
  assert.deepEqual(fautes.map((f) => f.ligne), [4]);
});

// Scripts not yet converted to the tag (their markup is escaped value by value with esc).
const EN_CONVERSION = new Set([]);


test('aucun script de page ne pose du balisage construit hors de html`…`', () => {
  joindre();
  const pages = path.join(RACINE, 'pages');
  const fichiers = fichiersDesPages(pages);
  const relatifs = fichiers.map((f) => path.relative(pages, f));
  // The reading covers every area: the frame, the code library, Dodevozez, Zezevovovo as served.
  const attendus = ['commun.js', 'navigation.js', 'palette.js', 'codes.html', 'bibliotheque.js', 'quantieme.html',
    'quantieme/panneau.js', 'quantieme/ecran-depart.js', 'diligences.html',
    ...SCRIPTS.map((s) => path.join('diligences', s + '.js'))];
  for (const a of attendus) assert.ok(relatifs.includes(a), a);
  assert.ok(!relatifs.some((r) => r.startsWith(path.join('diligences', 'src'))));
  const fautes = [];
  for (const f of fichiers) {
    const rel = path.relative(pages, f);
    const lues = verifierFichier(f).map((x) => `${rel}:${x.ligne}:${x.colonne} ${x.raison}`);
    // A file still being converted must still have faults: once clean, it leaves the list for good.
    if (EN_CONVERSION.has(rel)) assert.ok(lues.length, `${rel} est propre : retirez-le de EN_CONVERSION`);
    else fautes.push(...lues);
  }
  assert.deepEqual(fautes, []);
});
