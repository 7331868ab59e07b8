// Propriétés des portes de la bibliothèque des codes sur des entrées tirées au hasard : le catalogue
// du dépôt (vérification hebdomadaire) et un code téléchargé. Jamais d'exception ; un catalogue
// refusé ne change pas le relevé (la vérification se tait, à dessein) ; un code refusé dit pourquoi
// en français ; ce qui est gardé a ses champs du bon type, des textes courts, et se relit à l'identique.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { charger } = require('./charger.js');
const { fc, verifier, refusFrancais, textes, json } = require('./proprietes-imports');

const CATALOGUE = {
  version: '2026-03-27', source: 's',
  codes: [{ slug: 'code-civil', id: 'LEGITEXT000006070721', nom: 'Code civil', abrev: 'C. civ.', ref: 'CIV', matiere: 'Droit civil',
    version: '2026-03-27', articles: 2, taille: 100, inclus: true }],
};
const CLE = 'ordalis_codes_verification';
const SLUG = /^[a-z0-9-]+$/;
const TEXTE_MAX = 200;

const page = charger(['pages/bibliotheque.js'], { globals: { ORDALIS_CATALOGUE: CATALOGUE } });
const O = page.OrdalisBibliotheque._outils;

// Une entrée de catalogue comme un dépôt peut en servir, pièges compris.
const texteQuelconque = fc.oneof(fc.string({ maxLength: 30 }), fc.string({ minLength: 190, maxLength: 260 }),
  fc.constant('<img src=x onerror=alert(1)>'), fc.integer(), fc.constant(null), fc.array(fc.string(), { maxLength: 2 }));
const entree = fc.record({
  slug: fc.oneof(fc.constantFrom('code-civil', 'code-x', 'code-y', 'A', '../x', '', 'c'.repeat(201), '__proto__', 'constructor'), fc.string()),
  version: fc.oneof(fc.constantFrom('2027-01-01', '', 'v', '2027-1-1'), fc.integer(), fc.constant(null)),
  taille: fc.oneof(fc.nat(), fc.constantFrom(-1, 1.5, '1', 1e300, 2 ** 60), fc.constant(null)),
  articles: fc.oneof(fc.nat(), fc.constantFrom(-3, 2.5, '7', null)),
  nom: texteQuelconque, abrev: texteQuelconque, ref: texteQuelconque, matiere: texteQuelconque, id: texteQuelconque,
  inclus: fc.boolean(), autre: fc.string({ maxLength: 300 }),
}, { requiredKeys: ['slug'] });
const brutCatalogue = fc.oneof(
  fc.anything(), fc.jsonValue(),
  fc.record({ version: fc.oneof(fc.string(), fc.constant('2027-01-01')), source: texteQuelconque,
    codes: fc.oneof(fc.array(fc.oneof(entree, fc.anything()), { maxLength: 8 }), fc.anything()) }, { requiredKeys: ['codes'] }));

// Chaque champ gardé a son type, chaque texte est court, chaque slug est sûr et unique.
function catalogueSain(cat) {
  assert.ok(Array.isArray(cat.codes));
  const vus = new Set();
  for (const c of cat.codes) {
    assert.ok(typeof c.slug === 'string' && SLUG.test(c.slug) && !vus.has(c.slug), 'slug ' + c.slug);
    vus.add(c.slug);
    assert.match(c.version, /^(\d{4}-\d{2}-\d{2})?$/);
    assert.ok(Number.isSafeInteger(c.taille) && c.taille >= 0, 'taille ' + c.taille);
    if ('articles' in c) assert.ok(Number.isSafeInteger(c.articles) && c.articles >= 0, 'articles ' + c.articles);
    for (const k of ['id', 'nom', 'abrev', 'ref', 'matiere']) if (k in c) assert.equal(typeof c[k], 'string', k);
  }
  for (const t of textes(cat)) assert.ok(t.length <= TEXTE_MAX, 'texte de ' + t.length + ' caractères');
}

test('catalogue du dépôt : refusé sans rien changer, ou gardé sain et relu à l’identique', async () => {
  await verifier(fc.asyncProperty(brutCatalogue, fc.boolean(), async (brut, ancien) => {
    page.localStorage.clear();
    if (ancien) page.localStorage.setItem(CLE, JSON.stringify({ quand: 1, catalogue: { codes: [] } }));
    const avant = page.localStorage.getItem(CLE);
    const corps = JSON.stringify(brut === undefined ? null : brut);
    page.fetch = async () => ({ ok: true, status: 200, text: async () => corps });
    const attendu = O.catalogueDistantValide(JSON.parse(corps));
    const rendu = await O.verifierMisesAJour(true);
    if (!attendu) {
      assert.equal(rendu, null);
      assert.equal(page.localStorage.getItem(CLE), avant, 'un catalogue refusé ne change pas le relevé');
      return;
    }
    catalogueSain(attendu);
    assert.deepEqual(json(O.catalogueDistantValide(json(attendu))), json(attendu), 'relu à l’identique');
    assert.deepEqual(JSON.parse(page.localStorage.getItem(CLE)).catalogue, json(attendu));
    // Les codes connus qui en sortent ont tous un nom à montrer.
    for (const c of O.catalogue()) {
      assert.ok(typeof c.nom === 'string' && c.nom.trim() && c.nom.length <= TEXTE_MAX, 'nom ' + JSON.stringify(c.nom));
      assert.equal(typeof c.articles, 'number');
    }
  }));
});

test('un catalogue du dépôt bien formé est gardé entier, dans son ordre', async () => {
  const court = fc.string({ maxLength: 40 });
  const bonne = fc.record({ slug: fc.stringMatching(/^[a-z0-9-]{1,30}$/), id: court, nom: court, abrev: court, ref: court, matiere: court,
    version: fc.date({ min: new Date(2000, 0, 1), max: new Date(2099, 0, 1), noInvalidDate: true }).map((d) => d.toISOString().slice(0, 10)),
    articles: fc.nat(), taille: fc.nat() });
  await verifier(fc.property(fc.uniqueArray(bonne, { selector: (c) => c.slug, maxLength: 10 }), (codes) => {
    const r = O.catalogueDistantValide(JSON.parse(JSON.stringify({ version: '2027-01-01', source: 'dépôt', codes })));
    assert.deepEqual(json(r), { version: '2027-01-01', source: 'dépôt', codes: json(codes) });
  }));
});

// Un code comme un dépôt peut en servir : sections et articles parfois mal formés.
const codeTire = fc.nat({ max: 6 }).chain((n) => {
  const parent = fc.oneof(fc.integer({ min: -1, max: n - 1 }), fc.constantFrom(-2, n, 0.5, '0', null));
  const section = fc.oneof(fc.tuple(fc.string({ maxLength: 10 }), parent), fc.anything());
  const article = fc.oneof(
    fc.tuple(fc.string({ maxLength: 8 }), fc.string({ maxLength: 30 }), fc.constantFrom('2026-01-01', ''), fc.stringMatching(/^\d{0,12}$/),
      parent, fc.constantFrom(undefined, null, '', '2027-01-01', 3)).map((a) => (a[5] === undefined ? a.slice(0, 5) : a)),
    fc.anything());
  return fc.record({
    slug: fc.constantFrom('code-x', 'code-y'), nom: fc.oneof(fc.constantFrom('Code X', ''), fc.anything()),
    version: fc.constantFrom('2027-01-01', 'demain', 3), id: fc.oneof(fc.string(), fc.integer()),
    sections: fc.oneof(fc.array(section, { minLength: n, maxLength: n }), fc.anything()),
    articles: fc.oneof(fc.array(article, { maxLength: 6 }), fc.anything()),
  }, { requiredKeys: ['slug', 'sections', 'articles'] });
});

test('code téléchargé : refusé avec sa raison en français, ou prêt à lire sans faute', async () => {
  await verifier(fc.property(fc.oneof(codeTire, fc.anything()), (brut) => {
    const code = brut === undefined ? undefined : JSON.parse(JSON.stringify(brut) ?? 'null');
    const avant = JSON.stringify(code);
    const motif = O.motifCodeInvalide(code, 'code-x');
    assert.equal(typeof motif, 'string');
    assert.equal(JSON.stringify(code), avant, 'la vérification ne touche pas au code');
    if (motif) { refusFrancais(new Error(motif)); return; }
    // Accepté : le même texte se relit pareil, le plan est un arbre, chaque article est rangé une fois.
    assert.equal(O.motifCodeInvalide(JSON.parse(avant), 'code-x'), '');
    const p = O.preparer(code);
    // Tableau de ce contexte : ceux de la page ont un autre prototype, que la comparaison stricte voit.
    const ranges = [...p.auSommet, ...p.parSection.flat()].sort((a, b) => a - b);
    assert.deepEqual(ranges, code.articles.map((_, i) => i));
    code.sections.forEach((s, i) => {
      const chemin = p.chemin(i);
      assert.ok(chemin.length >= 1 && chemin.length <= code.sections.length && chemin.every((t) => typeof t === 'string'));
    });
    for (const a of code.articles) assert.ok(typeof a[0] === 'string' && typeof a[1] === 'string');
  }));
});
