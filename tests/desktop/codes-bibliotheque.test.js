// La bibliothèque des codes dans le programme de bureau : un profil neuf indexe une fois les codes
// fournis (la ligne d'état compte puis s'efface), puis les recherches passent par l'index du programme,
// y compris celle limitée à un seul code ; au lancement suivant, rien n'est réindexé.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { demarrer } = require('./pilote.js');

// Les textes de la ligne d'état, et si la page a jamais cherché elle-même (sa ligne d'attente
// #biblioAvance) : posés avant le montage de l'onglet. Le pont est figé, on l'observe par ses effets.
const OBSERVER = `
  window.etats = [];
  window.cheminPage = false;
  const ligne = document.getElementById('biblioIndex');
  new MutationObserver(() => window.etats.push(ligne.hidden ? '' : ligne.textContent))
    .observe(ligne, { childList: true, characterData: true, subtree: true, attributes: true });
  new MutationObserver(() => { if (document.getElementById('biblioAvance')) window.cheminPage = true; })
    .observe(document.getElementById('biblioContenu'), { childList: true, subtree: true });
  return !!(window.ordalisNatif && window.ordalisNatif.invoke);`;
const CHERCHER_INDEX = 'window.ordalisNatif.invoke("codes_chercher", arguments[0]).then(arguments[1], e => arguments[1]("erreur " + e))';

const resultats = o => o.executer(`const h = document.querySelector('#biblioContenu > .b-tete h2');
  return h && /résultat/.test(h.textContent) ? [h.textContent, document.querySelectorAll('#biblioContenu .b-res').length] : null;`);

async function chercher(o, q) {
  await o.executer('const f = document.getElementById("biblioQ"); f.value = arguments[0]; f.dispatchEvent(new Event("input"));', q);
  await o.attendre(() => o.executer('return (document.querySelector("#biblioContenu > .b-tete p")?.textContent || "").includes(arguments[0])', q), 20000);
  return resultats(o);
}

test('profil neuf : indexation une seule fois, puis recherches par l’index', async () => {
  let o = await demarrer();
  try {
    await o.naviguer('ordalis://localhost/codes.html');
    await o.attendre(() => o.executer('return !!window.OrdalisBibliotheque && !!window.CodesArticles'), 10000);
    assert.equal(await o.executer(OBSERVER), true);
    await o.cliquer('#ongCodes');
    await o.attendre(() => o.executer('return window.etats.length > 0 && document.getElementById("biblioIndex").hidden'), 120000);
    const etats = (await o.executer('return window.etats')).filter((t, i, l) => t !== l[i - 1]);
    assert.deepEqual(etats, ['Préparation de la recherche : 1 code sur 3…', 'Préparation de la recherche : 2 codes sur 3…',
      'Préparation de la recherche : 3 codes sur 3…', '']);
    const etat = await o.executerAsync('window.ordalisNatif.invoke("codes_index_etat").then(arguments[0])');
    assert.deepEqual(Object.keys(etat).sort(), ['code-de-la-securite-sociale', 'code-des-relations-entre-le-public-et-l-administration', 'code-du-travail']);

    // Numéro puis mots, entre les codes : l'index répond sans charger aucun code dans la page.
    assert.deepEqual(await chercher(o, 'L1235-3'), ['1 résultat', 1]);
    assert.equal(await o.executer('return document.querySelector("#biblioContenu .b-res b").textContent'), 'Art. L1235-3 C. trav.');
    const mots = await chercher(o, 'licenciement');
    assert.equal(mots[0], '60 premiers résultats');
    assert.ok(await o.executer('return document.querySelectorAll("#biblioContenu .b-extrait mark").length') > 0);
    assert.equal(await o.executer('return window.cheminPage'), false, 'la page n’a chargé aucun code pour chercher');
    const direct = await o.executerAsync(CHERCHER_INDEX, { q: 'licenciement', numero: null, slugs: [], limite: 60 });
    assert.equal(direct.length, 240);

    // Un seul code, sur des données réelles : l'index ne répond pas vide (le filtre passe avant le rang).
    await o.executer('document.querySelector(\'.b-code[data-code="code-des-relations-entre-le-public-et-l-administration"]\').click()');
    await o.attendre(() => o.executer('return !!document.getElementById("biblioDansQ")'), 20000);
    await o.executer('const f = document.getElementById("biblioDansQ"); f.value = "salarié"; f.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));');
    await o.attendre(() => o.executer('return !document.getElementById("biblioDansEtat").hidden'), 20000);
    const etatDans = await o.executer('return document.getElementById("biblioDansEtat").textContent');
    assert.match(etatDans, /^\d+ articles? pour « salarié » dans ce code\.$/);
    // La même recherche posée à l'index : les articles du seul CRPA, et autant que la page en montre.
    const seul = await o.executerAsync(CHERCHER_INDEX,
      { q: 'salarié', numero: null, slugs: ['code-des-relations-entre-le-public-et-l-administration'], limite: 60 });
    assert.ok(seul.length > 0 && seul.every(r => r.slug === 'code-des-relations-entre-le-public-et-l-administration'));
    assert.equal(await o.executer('return document.querySelectorAll("#biblioDansRes .b-res").length'), seul.length);

    // Au lancement suivant, les versions indexées suffisent : rien n'est envoyé.
    o = await o.redemarrer();
    await o.naviguer('ordalis://localhost/codes.html');
    await o.attendre(() => o.executer('return !!window.OrdalisBibliotheque'), 10000);
    await o.executer(OBSERVER);
    await o.cliquer('#ongCodes');
    await o.attendre(() => o.executer("return window.OrdalisBibliotheque._outils.index.fini === true"), 20000);
    assert.deepEqual(await chercher(o, 'L1235-3'), ['1 résultat', 1]);
    assert.equal(await o.executer('return window.cheminPage'), false);
    assert.deepEqual(await o.executer('return window.etats.filter(Boolean)'), []);
  } finally {
    await o.arreter();
  }
});
